// The manual page written at build time and --help name the same options, in the same order,
// and the user's guide names every one of them.

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::string RunHelp()
{
    std::string text;
    FILE* pipe = popen(VELMIRA_RENDER " --help", "r");
    if (pipe == nullptr)
        return text;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0);
    return text;
}

// "-o, --output OUT.wav" for each option of --help: the name column of its option lines.
std::vector<std::string> HelpOptions(const std::string& help)
{
    std::vector<std::string> options;
    std::istringstream lines(help);
    std::string line;
    const std::regex optionLine(R"(^  (-\S.*?)(  +\S.*)?$)");
    std::smatch match;
    while (std::getline(lines, line))
        if (std::regex_match(line, match, optionLine))
            options.push_back(match[1]);
    return options;
}

// The same for each tagged paragraph of the OPTIONS section, with roff's escapes undone.
std::vector<std::string> ManOptions(const std::string& page)
{
    std::vector<std::string> options;
    std::istringstream lines(page);
    std::string line;
    bool inOptions = false;
    bool tagNext = false;
    while (std::getline(lines, line)) {
        if (line.rfind(".SH", 0) == 0) {
            inOptions = line == ".SH OPTIONS";
            continue;
        }
        if (!inOptions)
            continue;
        if (line == ".TP") {
            tagNext = true;
            continue;
        }
        if (tagNext && line.rfind(".B ", 0) == 0) {
            std::string tag = line.substr(3);
            tag = std::regex_replace(tag, std::regex(R"(\\-)"), "-");
            tag = std::regex_replace(tag, std::regex(R"(\\f[IRB])"), "");
            options.push_back(tag);
        }
        tagNext = false;
    }
    return options;
}

TEST(ManPage, NamesTheOptionsOfHelpInTheirOrder)
{
    std::ifstream file(VELMIRA_MAN_PAGE);
    ASSERT_TRUE(file) << VELMIRA_MAN_PAGE;
    std::stringstream page;
    page << file.rdbuf();
    ASSERT_EQ(page.str().rfind(".TH VELMIRA\\-RENDER 1 ", 0), 0u);

    const std::vector<std::string> help = HelpOptions(RunHelp());
    // Every option the renderer reads, at least the ones a user reaches for first.
    for (const char* expected : {"-o, --output OUT.wav", "--fade SECONDS", "--preset NAME",
                                 "--list-presets", "-h, --help", "--version"})
        EXPECT_NE(std::find(help.begin(), help.end(), expected), help.end()) << expected;
    EXPECT_EQ(ManOptions(page.str()), help);
}

TEST(ManPage, TheUsersGuideNamesEveryOptionOfHelp)
{
    std::ifstream file(VELMIRA_USERS_GUIDE);
    ASSERT_TRUE(file) << VELMIRA_USERS_GUIDE;
    std::stringstream guide;
    guide << file.rdbuf();
    const std::vector<std::string> help = HelpOptions(RunHelp());
    ASSERT_FALSE(help.empty());
    for (const std::string& option : help) {
        // Each name as the guide writes it, in code: `--fade SECONDS` or `-o`, `--output ...`.
        const std::regex name(R"(-{1,2}[a-z-]+)");
        for (auto it = std::sregex_iterator(option.begin(), option.end(), name);
             it != std::sregex_iterator(); ++it)
            EXPECT_NE(guide.str().find("`" + it->str()), std::string::npos)
                << it->str() << " is not in the user's guide";
    }
}

} // namespace
