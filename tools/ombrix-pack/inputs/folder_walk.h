// Finds the files to pack below the folder given on the command line.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "ombrix-pack/host/host_files.h"

struct walked_file {
    std::vector<std::string> components;  // directories below the folder, then the file name
    std::string path;                     // the folder argument joined with the components
    uint64_t size;
    file_identity identity;  // of the file read, links resolved
};

// Needs a path naming a directory. Guarantees every regular file below it is
// listed once per path that reaches it, in no particular order, and every
// directory read (the folder itself included) appended to folders; symbolic
// links that stay inside the folder are followed. Fails, reported with the
// offending path, on links leading out of the folder, nowhere, or back to a
// directory being walked; on unreadable files and directories; and on
// entries that are neither files, directories nor links.
bool walk_folder(const std::string& folder, std::vector<walked_file>* files, std::vector<std::string>* folders);
