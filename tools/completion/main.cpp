// Writes the bash completion of velmira-render at build time:
//   velmira-completion [--check] <output file>   (velmira-check's with --check)

#include "cli/BashCompletion.h"
#include "cli/CheckManPage.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    // --check: velmira-check's instead.
    const bool check = argc == 3 && std::string(argv[1]) == "--check";
    if (argc != 2 && !check) {
        std::fprintf(stderr, "usage: velmira-completion [--check] <output file>\n");
        return 2;
    }
    const char* path = argv[argc - 1];
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << (check ? CheckBashCompletionText() : BashCompletionText());
    out.close();
    if (!out) {
        std::fprintf(stderr, "velmira-completion: cannot write %s\n", path);
        return 1;
    }
    return 0;
}
