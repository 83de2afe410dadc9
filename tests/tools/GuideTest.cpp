// The user's guide as the build makes it, read back with poppler's tools: a title page, a
// table of contents whose page numbers lead to their headings, a number on every page, and
// every screenshot the guide shows embedded once at its full, lossless resolution. And the
// two build tools fail loudly: a missing screenshot leaves no PDF, a screenshot that
// cannot be written fails the screenshot tool.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Result
{
    int exitCode = -1;
    std::string output; // standard output and standard error
};

// Runs a program with extra environment variables, without a shell.
Result RunProgram(const std::vector<std::string>& args,
                  const std::vector<std::string>& environment = {})
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        for (const std::string& variable : environment)
            putenv(const_cast<char*>(variable.c_str()));
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    Result result;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        result.output.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// The Qt tools run offscreen and, in a sanitizer build, without the leak report Qt's
// global caches would cause.
const std::vector<std::string> kToolEnvironment = {"QT_QPA_PLATFORM=offscreen",
                                                   "ASAN_OPTIONS=detect_leaks=0"};

std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A poppler tool's output; a missing tool fails the test with a hint, never skips it.
std::string Poppler(const std::vector<std::string>& args)
{
    const Result result = RunProgram(args);
    EXPECT_EQ(result.exitCode, 0) << args.front()
                                  << " failed (poppler-utils, see tools/install-deps.sh):\n"
                                  << result.output;
    return result.output;
}

int PageCount()
{
    std::smatch match;
    const std::string info = Poppler({"pdfinfo", VELMIRA_GUIDE_PDF});
    return std::regex_search(info, match, std::regex(R"(Pages:\s+(\d+))")) ? std::stoi(match[1])
                                                                           : 0;
}

std::string PageText(int page)
{
    const std::string number = std::to_string(page);
    std::string text =
        Poppler({"pdftotext", "-layout", "-f", number, "-l", number, VELMIRA_GUIDE_PDF, "-"});
    // The typeface's ligatures back to their letters.
    text = std::regex_replace(text, std::regex("\xEF\xAC\x81"), "fi");
    return std::regex_replace(text, std::regex("\xEF\xAC\x82"), "fl");
}

// The "## " and "### " headings of the guide's source, in order.
std::vector<std::string> SourceHeadings()
{
    std::vector<std::string> headings;
    std::istringstream lines(ReadText(VELMIRA_GUIDE_SOURCE));
    std::string line;
    const std::regex heading(R"(^###? (.+)$)");
    std::smatch match;
    while (std::getline(lines, line))
        if (std::regex_match(line, match, heading))
            headings.push_back(match[1]);
    return headings;
}

// The pictures the guide's source shows, by the name it uses.
std::set<std::string> SourcePictures()
{
    const std::string text = ReadText(VELMIRA_GUIDE_SOURCE);
    const std::regex reference(R"(!\[[^\]]*\]\(([^)\s]+)\))");
    std::set<std::string> names;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), reference);
         it != std::sregex_iterator(); ++it)
        names.insert((*it)[1]);
    return names;
}

// A PNG file's width and height, from its header.
std::pair<int, int> PngSize(const std::string& path)
{
    const std::string bytes = ReadText(path);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0)
        return {0, 0};
    const auto be32 = [&bytes](size_t at) {
        uint32_t value = 0;
        for (size_t i = 0; i < 4; ++i)
            value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
        return static_cast<int>(value);
    };
    return {be32(16), be32(20)};
}

TEST(Guide, HasATitlePageContentsAndANumberOnEveryPage)
{
    const int pages = PageCount();
    ASSERT_GE(pages, 10) << "the guide is much shorter than it should be";

    std::vector<std::string> text(static_cast<size_t>(pages) + 1);
    for (int page = 1; page <= pages; ++page) {
        text[static_cast<size_t>(page)] = PageText(page);
        EXPECT_NE(text[static_cast<size_t>(page)].find("Page " + std::to_string(page) + " of " +
                                                       std::to_string(pages)),
                  std::string::npos)
            << "page " << page << " has no number";
    }
    EXPECT_NE(text[1].find("Velmira Mixer"), std::string::npos);
    EXPECT_NE(text[1].find("User's Guide"), std::string::npos);
    EXPECT_NE(text[1].find("Version "), std::string::npos);
    EXPECT_NE(text[2].find("Contents"), std::string::npos);

    // Every heading is listed in the contents, in order, with the page it stands on.
    // The contents run from page 2 to the page before the first heading's.
    std::smatch first;
    ASSERT_TRUE(std::regex_search(text[2], first, std::regex(R"( +(\d+) *\n)")));
    const int bodyStart = std::stoi(first[1]);
    ASSERT_GE(bodyStart, 3);
    std::string contents;
    for (int page = 2; page < bodyStart; ++page)
        contents += text[static_cast<size_t>(page)];
    size_t from = 0;
    for (const std::string& heading : SourceHeadings()) {
        const std::regex entry(
            std::regex_replace(heading, std::regex(R"([.*+?^${}()|\[\]\\])"), R"(\$&)") +
            R"( +(\d+) *\n)");
        std::smatch match;
        const std::string rest = contents.substr(from);
        ASSERT_TRUE(std::regex_search(rest, match, entry)) << "not in the contents: " << heading;
        from += static_cast<size_t>(match.position(0) + match.length(0));
        const int page = std::stoi(match[1]);
        ASSERT_GE(page, bodyStart);
        ASSERT_LE(page, pages);
        // The heading's first words, as the page's text lays them out.
        const std::string start = heading.substr(0, heading.find(' ', 12));
        EXPECT_NE(text[static_cast<size_t>(page)].find(start), std::string::npos)
            << heading << " is not on page " << page;
    }
}

TEST(Guide, EmbedsEveryScreenshotOnceLosslesslyAtFullResolution)
{
    // page num type width height color comp bpc enc interp object ID ...
    std::istringstream list(Poppler({"pdfimages", "-list", VELMIRA_GUIDE_PDF}));
    std::string line;
    std::map<int, std::pair<int, int>> images; // by object number: width and height
    std::set<std::string> encodings;
    const std::regex row(
        R"(^\s*\d+\s+\d+\s+(\w+)\s+(\d+)\s+(\d+)\s+\w+\s+\d+\s+\d+\s+(\w+)\s+\w+\s+(\d+))");
    std::smatch match;
    while (std::getline(list, line)) {
        if (!std::regex_search(line, match, row))
            continue;
        EXPECT_EQ(match[1], "image") << "a mask or stencil: " << line;
        images[std::stoi(match[5])] = {std::stoi(match[2]), std::stoi(match[3])};
        encodings.insert(match[4]);
    }
    const std::set<std::string> pictures = SourcePictures();
    ASSERT_EQ(pictures.size(), 11u)
        << "one picture a quick-start step, the larger main window, a lane, the zoomed curve, "
           "the point dialog, the mixing window, the check after a mix and velmira-check's plot";
    EXPECT_EQ(images.size(), pictures.size());
    EXPECT_EQ(encodings.count("jpeg"), 0u) << "a screenshot was stored as JPEG";

    // Each at the screenshot's own pixels (twice the window's), not scaled down.
    std::multiset<std::pair<int, int>> embedded;
    for (const auto& [object, size] : images)
        embedded.insert(size);
    std::multiset<std::pair<int, int>> taken;
    for (const std::string& name : pictures) {
        taken.insert(PngSize(std::string(VELMIRA_GUIDE_PICTURES) + "/" + name));
    }
    EXPECT_EQ(embedded, taken);
}

TEST(Guide, AMissingScreenshotFailsTheGuideAndLeavesNoPdf)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("guide-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string guide = (dir / "guide.md").string();
    std::ofstream(guide) << "# Test - Guide\n\n## Shown\n\n![a window](shots/not-taken.png)\n";
    const std::string pdf = (dir / "guide.pdf").string();
    std::ofstream(pdf) << "an older guide";

    const Result result =
        RunProgram({VELMIRA_GUIDEPDF, guide, VELMIRA_GUIDE_PICTURES, pdf}, kToolEnvironment);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.output.find("shots/not-taken.png"), std::string::npos) << result.output;
    EXPECT_FALSE(std::filesystem::exists(pdf)) << "a guide without its picture was left";
    std::filesystem::remove_all(dir);
}

TEST(Guide, AScreenshotThatCannotBeWrittenFailsTheScreenshotTool)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("guideshots-test-" + std::to_string(getpid()));
    // The last picture's name is taken by a folder: the steps before it succeed, its own
    // cannot be saved.
    const std::filesystem::path shots = dir / "shots";
    const std::string last = std::filesystem::path(*SourcePictures().rbegin()).filename().string();
    std::filesystem::create_directories(shots / last);
    const Result result = RunProgram({VELMIRA_GUIDESHOTS, shots.string()}, kToolEnvironment);
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_NE(result.output.find("velmira-guideshots: " + last + ": cannot write"),
              std::string::npos)
        << result.output;
    std::filesystem::remove_all(dir);
}

} // namespace
