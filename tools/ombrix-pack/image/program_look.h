// What an executable takes from the program it packs as it is (ombrix-pack
// PROGRAM.exe), each unless an option gives its own: the subsystem (a
// console program gives a console launcher), the icon group, the version
// record (and from it the image's texts), and the manifest (elevation, DPI
// awareness, supported systems), so the packed executable looks and starts
// as the program does.
#pragma once
#include <stdint.h>

#include <string>

#include "ombrix-pack/image/ico_file.h"

struct program_look {
    bool console = false;  // the console subsystem
    // The first icon group, its images renumbered 1..n in its order; no
    // images when the program has none.
    icon_resources icons;
    // The first version record, whole, and what the image's texts take
    // from it: empty when the program has none (or none of that text).
    std::string version;
    std::string company, product, internal_name;
    bool has_version_numbers = false;
    uint16_t version_numbers[4] = {0, 0, 0, 0};  // the fixed part's file version
    // The manifest the loader applies (RT_MANIFEST 1), whole; empty: none.
    std::string manifest;
};

// Needs the path of a program that inputs/program_check.h accepted. Reads
// its subsystem and resources. Fails, reported naming the program, when it
// can't be read. Resources it can't read (a damaged tree, an icon group
// naming an icon it doesn't hold) are left out with a warning: the kit's
// then stand in, as for a module.
bool read_program_look(const std::string& path, program_look* look);
