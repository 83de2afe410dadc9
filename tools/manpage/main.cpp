// Writes the manual page of velmira-render at build time:
//   velmira-manpage <output.1>

#include "cli/ManPage.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmira-manpage <output.1>\n");
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << ManPageText(VELMIRA_VERSION);
    out.close();
    if (!out) {
        std::fprintf(stderr, "velmira-manpage: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
