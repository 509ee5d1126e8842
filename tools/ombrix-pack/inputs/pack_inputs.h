// Everything a run reads, recorded once as it is read: no output may be any
// of these files, and the dependency file lists them all.
#pragma once
#include <string>
#include <vector>

#include "ombrix-pack/host/host_files.h"

struct input_file {
    std::string path;         // as reached, for messages and the dependency file
    file_identity identity;  // of the file read, links resolved
};

struct pack_inputs {
    std::vector<input_file> files;
    // Every folder listed: a file added to one later changes its time, so
    // a build tool sees the output as stale.
    std::vector<std::string> folders;
    // The kit folder an executable is written from; empty for a payload.
    // Its files, the installed kit's and the packer's own program are no
    // inputs, but no output may be one of them either.
    std::string kit;
};

// Needs a path to a file the run reads. Opens it to make sure it can be
// read and records its identity. Fails, reported as "cannot read <what>
// <path>: <reason>", when it cannot be opened or is not a regular file.
bool record_input_file(const std::string& path, const char* what, pack_inputs* inputs);

// Fails, reported naming both, when path names an existing file that is
// one of the inputs by identity (device and inode, or volume serial number
// and file index), however it is reached: another spelling, a hard or
// symbolic link, a case-insensitive file system's other case; or that is
// the packer's own program or a file of its kit (the one in use and the
// installed one), which a run never writes over. role names path in the
// message ("output").
bool check_not_an_input(const std::string& path, const char* role, const pack_inputs& inputs);

// True when the two paths lead to the same file, or, for paths naming
// nothing yet, to the same name in the same folder.
bool same_file(const std::string& a, const std::string& b);
