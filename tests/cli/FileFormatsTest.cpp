// The formats offered by their endings name the MIME types the shared MIME database gives
// those endings, and the desktop entry opens every one of them and mix files.

#include "cli/FileFormats.h"

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

std::set<std::string> Split(const std::string& text, char separator)
{
    std::set<std::string> parts;
    std::istringstream in(text);
    std::string part;
    while (std::getline(in, part, separator))
        if (!part.empty())
            parts.insert(part);
    return parts;
}

// The MIME types the database gives "*.ending" (lines "weight:type:pattern").
std::set<std::string> TypesOfEnding(const std::string& ending)
{
    std::ifstream globs("/usr/share/mime/globs2");
    EXPECT_TRUE(globs) << "shared-mime-info is not installed";
    std::set<std::string> types;
    std::string line;
    while (std::getline(globs, line)) {
        const size_t first = line.find(':');
        const size_t second = line.find(':', first + 1);
        if (line.empty() || line[0] == '#' || second == std::string::npos)
            continue;
        if (line.substr(second + 1) == "*." + ending)
            types.insert(line.substr(first + 1, second - first - 1));
    }
    return types;
}

TEST(FileFormats, TypesAreTheDatabasesAndTheDesktopEntryOpensThem)
{
    std::ifstream entry(VELMIRA_DESKTOP_ENTRY);
    ASSERT_TRUE(entry) << VELMIRA_DESKTOP_ENTRY;
    std::set<std::string> opened;
    std::string line;
    while (std::getline(entry, line))
        if (line.rfind("MimeType=", 0) == 0)
            opened = Split(line.substr(9), ';');
    EXPECT_TRUE(opened.count("application/x-velmira-mix"));

    for (const auto* formats : {&ReadFormats(), &WrittenFormats()}) {
        for (const FileFormat& format : *formats) {
            SCOPED_TRACE(format.ending);
            EXPECT_TRUE(TypesOfEnding(format.ending).count(format.mimeType)) << format.mimeType;
            EXPECT_TRUE(opened.count(format.mimeType)) << format.mimeType;
        }
    }
    // What is written can be read again.
    for (const FileFormat& written : WrittenFormats()) {
        bool read = false;
        for (const FileFormat& format : ReadFormats())
            read |= std::string(format.ending) == written.ending;
        EXPECT_TRUE(read) << written.ending;
    }
}

} // namespace
