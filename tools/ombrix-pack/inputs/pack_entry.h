// One file of the archive: its name there and where its content comes from.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "ombrix-pack/host/host_files.h"

struct pack_entry {
    std::u16string name;                      // directories and file name joined by '\'
    std::vector<std::u16string> directories;  // empty for top-level files
    std::u16string file_name;
    std::string path;  // what to open for the content, as shown in messages
    uint64_t size;
    file_identity identity;  // of the file read, links resolved
    // The bytes to pack when they are not path's as it is (the runner a
    // program is packed with, its program's name written in).
    bool in_memory = false;
    std::string content;
    // The program packed as it is (ombrix-pack PROGRAM.exe), whose imports
    // are checked as a DLL's are.
    bool program = false;
};
