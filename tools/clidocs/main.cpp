// Writes a command-line program's manual page or bash completion at build time, from the
// program's option table:
//   velmira-clidocs man|completion render|check <output file>

#include "cli/BashCompletion.h"
#include "cli/CheckOptions.h"
#include "cli/ManPage.h"
#include "cli/OptionTable.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    const std::string kind = argc == 4 ? argv[1] : "";
    const std::string program = argc == 4 ? argv[2] : "";
    if ((kind != "man" && kind != "completion") || (program != "render" && program != "check")) {
        std::fprintf(stderr, "usage: velmira-clidocs man|completion render|check <output file>\n");
        return 2;
    }
    const CommandText& command = program == "render" ? RenderCommandText() : CheckCommandText();
    const char* path = argv[3];
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << (kind == "man" ? ManPageText(command, VELMIRA_VERSION) : BashCompletionText(command));
    out.close();
    if (!out) {
        std::fprintf(stderr, "velmira-clidocs: cannot write %s\n", path);
        return 1;
    }
    return 0;
}
