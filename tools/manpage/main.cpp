// Writes the manual page of velmira-render at build time:
//   velmira-manpage [--check] <output.1>   (velmira-check's with --check)

#include "cli/CheckManPage.h"
#include "cli/ManPage.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    // --check: velmira-check's instead.
    const bool check = argc == 3 && std::string(argv[1]) == "--check";
    if (argc != 2 && !check) {
        std::fprintf(stderr, "usage: velmira-manpage [--check] <output.1>\n");
        return 2;
    }
    const char* path = argv[argc - 1];
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << (check ? CheckManPageText(VELMIRA_VERSION) : ManPageText(VELMIRA_VERSION));
    out.close();
    if (!out) {
        std::fprintf(stderr, "velmira-manpage: cannot write %s\n", path);
        return 1;
    }
    return 0;
}
