// The bash completion written at build time, run in bash on command lines being typed in a
// folder of music, mix and other files.

#include "cli/FileFormats.h"
#include "cli/OptionTable.h"
#include "support/WavFixture.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Words = std::set<std::string>;

// The files of the folder the completion runs in, and one folder.
const char* const kFiles[] = {"a.wav",       "B.FLAC",       "c.mp3",
                              "d.opus",      "Song two.wav", "evening.velmira",
                              "report.json", "notes.txt",    "-dash.wav"};
const char* const kFolder = "sub";

std::string ShellQuoted(const std::string& word)
{
    std::string out = "'";
    for (const char c : word)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

class CompletionFolder : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : kFiles)
            m_dir.Write(name, {});
        std::filesystem::create_directory(m_dir.Path(kFolder));
    }

    // COMPREPLY for velmira-render followed by `words`, the last one being typed.
    Words Complete(const std::vector<std::string>& words) const
    {
        std::string script = "source " + ShellQuoted(VELMIRA_BASH_COMPLETION) + " || exit 3\n";
        script += "cd " + ShellQuoted(m_dir.Root().string()) + " || exit 3\n";
        script += "COMP_WORDS=(velmira-render";
        for (const std::string& word : words)
            script += " " + ShellQuoted(word);
        script += ")\nCOMP_CWORD=" + std::to_string(words.size()) + "\n";
        script += "_velmira_render || exit 4\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n";
        const std::string scriptPath = m_scripts.Write("complete.sh", {});
        {
            std::ofstream out(scriptPath, std::ios::trunc);
            out << script;
        }
        Words replies;
        FILE* pipe = popen(("bash " + scriptPath).c_str(), "r");
        if (pipe == nullptr) {
            ADD_FAILURE() << "cannot run bash";
            return replies;
        }
        std::string text;
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, n);
        EXPECT_EQ(pclose(pipe), 0) << script;
        size_t start = 0;
        for (size_t end = text.find('\n'); end != std::string::npos;
             start = end + 1, end = text.find('\n', start))
            if (end > start)
                replies.insert(text.substr(start, end - start));
        return replies;
    }

    // The fixture's files whose names end in one of the formats' endings, in any letter case,
    // with the folder.
    static Words FilesOf(const std::vector<std::string>& endings)
    {
        Words files{kFolder};
        for (const std::string name : kFiles) {
            std::string lower = name;
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            for (const std::string& ending : endings)
                if (lower.size() > ending.size() + 1 &&
                    lower.compare(lower.size() - ending.size() - 1, std::string::npos,
                                  "." + ending) == 0)
                    files.insert(name);
        }
        return files;
    }

    static std::vector<std::string> EndingsOf(const std::vector<FileFormat>& formats)
    {
        std::vector<std::string> endings;
        for (const FileFormat& format : formats)
            endings.push_back(format.ending);
        return endings;
    }

    fixture::TempDir m_dir;
    fixture::TempDir m_scripts;
};

TEST_F(CompletionFolder, OptionNamesComeFromTheTable)
{
    Words names;
    for (const OptionRow& row : OptionTable()) {
        if (row.shortName != nullptr)
            names.insert(row.shortName);
        names.insert(row.longName);
    }
    EXPECT_EQ(Complete({"-"}), names);
    EXPECT_EQ(Complete({"--pre"}), Words{"--preset"});
    EXPECT_EQ(Complete({"--nothing"}), Words{});
}

// Each option that takes a value is completed by what its row declares: its choices, the
// files of its kind, or nothing (a number, a time).
TEST_F(CompletionFolder, EveryValueIsCompletedAsItsRowDeclares)
{
    std::vector<std::string> mixEnding = {"velmira"};
    for (const OptionRow& row : OptionTable()) {
        if (row.value.empty())
            continue;
        SCOPED_TRACE(row.longName);
        Words expected;
        if (!row.choices.empty()) {
            for (std::string choice : row.choices) {
                for (size_t at = choice.find(' '); at != std::string::npos;
                     at = choice.find(' ', at + 2))
                    choice.insert(at, "\\");
                expected.insert(choice);
            }
        } else if (row.files == ValueFiles::Written) {
            expected = FilesOf(EndingsOf(WrittenFormats()));
        } else if (row.files == ValueFiles::Mix) {
            expected = FilesOf(mixEnding);
        } else if (row.files == ValueFiles::Json) {
            expected = FilesOf({"json"});
        }
        EXPECT_EQ(Complete({row.longName, ""}), expected);
        // "--name=" is split by readline into the name and "=".
        EXPECT_EQ(Complete({row.longName, "="}), expected);
        if (row.shortName != nullptr) {
            EXPECT_EQ(Complete({row.shortName, ""}), expected);
        }
    }
}

TEST_F(CompletionFolder, InputsAreMusicAndMixFiles)
{
    const Words inputs = {"a.wav",        "B.FLAC",          "c.mp3",     "d.opus",
                          "Song two.wav", "evening.velmira", "-dash.wav", kFolder};
    EXPECT_EQ(Complete({""}), inputs);
    EXPECT_EQ(Complete({"S"}), Words{"Song two.wav"});
    // After a value, after a value that looks like an option, and after "--" (where names
    // starting with "-" are files too).
    EXPECT_EQ(Complete({"--fade", "10", ""}), inputs);
    EXPECT_EQ(Complete({"--fade=10", ""}), inputs);
    EXPECT_EQ(Complete({"--fade", "=", "10", ""}), inputs);
    EXPECT_EQ(Complete({"-o", "--preset", ""}), inputs);
    EXPECT_EQ(Complete({"--", "-"}), Words{"-dash.wav"});
    EXPECT_EQ(Complete({"-o", "a.wav", "--", "--preset", "-"}), Words{"-dash.wav"});
}

TEST_F(CompletionFolder, PresetNamesMatchInAnyLetterCase)
{
    EXPECT_EQ(Complete({"--preset", "sl"}), Words{"Sleep"});
    EXPECT_EQ(Complete({"--preset", "DEEP"}), Words{"Deep\\ relaxation"});
    // A name typed in quotes is left for the shell to close.
    EXPECT_EQ(Complete({"--preset", "\"deep"}), Words{"Deep relaxation"});
    EXPECT_EQ(Complete({"--preset", "=", "po"}), Words{"Power\\ nap"});
    EXPECT_EQ(Complete({"--preset", "x"}), Words{});
}

} // namespace
