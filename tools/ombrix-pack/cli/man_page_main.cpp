// ombrix-pack-man FILE: writes ombrix-pack(1) to FILE, at build time, from
// the packer's own option table.
#include <stdio.h>

#include "ombrix-pack/cli/man_page.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: ombrix-pack-man FILE\n");
        return 2;
    }
    const std::string page = pack_man_page(OMBRIX_PACK_VERSION);
    FILE* file = fopen(argv[1], "wb");
    if (file == nullptr) {
        perror(argv[1]);
        return 1;
    }
    const bool written = fwrite(page.data(), 1, page.size(), file) == page.size();
    if (fclose(file) != 0 || !written) {
        perror(argv[1]);
        remove(argv[1]);
        return 1;
    }
    return 0;
}
