// Writes the bash completion of velmira-render at build time:
//   velmira-completion <output file>

#include "cli/BashCompletion.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmira-completion <output file>\n");
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << BashCompletionText();
    out.close();
    if (!out) {
        std::fprintf(stderr, "velmira-completion: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
