// The output appears whole or not at all: everything is written to a
// temporary file beside it, renamed over the output only at the end.
#pragma once
#include <string>

struct output_file {
    std::string final_path;
    std::string temp_path;
    int fd = -1;
    int guard_slot = -1;  // its interrupt_track_file slot
};

// Needs final_path in an existing, writable directory, and not naming a
// directory. Guarantees an empty temporary file there, open for writing,
// that is removed should the packer be interrupted (interrupt_cleanup.h).
// Fails, reported with the path, when it cannot be created.
bool output_open(const std::string& final_path, output_file* out);

// Flushes the temporary file to disk, closes it and renames it to the
// output. Fails, reported, when any step fails; the temporary file is then
// removed and any earlier output left as it was.
bool output_commit(output_file* out);

// Closes and removes the temporary file.
void output_discard(output_file* out);
