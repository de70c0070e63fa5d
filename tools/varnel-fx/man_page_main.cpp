// Writes varnel-fx's manual page, made from its --help texts, to the file
// named on the command line. Run by the build.
#include <cstdio>
#include <string>

#include "tools/varnel-fx/help.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT\n", argv[0]);
        return 2;
    }
    const std::string page = varnel::fx::manPage();
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(page.data(), 1, page.size(), f) != page.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
