// A small file read whole (a kit file, an icon), through the packer's file
// layer (host_files.h).
#pragma once
#include <string>

// The whole of path into *bytes; false, with the system's reason in *why,
// when it cannot be opened or read.
bool read_whole_file(const std::string& path, std::string* bytes, std::string* why);
