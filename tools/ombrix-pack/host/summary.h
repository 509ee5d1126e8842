// The one line every run ends with, on a terminal below the progress line
// as in a build log: what was written, how big, from what, and how long it
// took.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>

struct pack_summary {
    std::string output;
    uint64_t output_size;
    // Packed: the entries, their bytes and the payload they made.
    size_t entries;
    uint64_t input_bytes;
    uint64_t payload_size;
    // Wrapped: the --payload file (empty when packed).
    std::string wrapped_payload;
    // What the executable took from the program it packs as it is ("hello.exe's
    // console subsystem, icon and manifest"); empty for a module.
    std::string taken;
    double seconds;
};

// "wrote app.exe: 12.3 MiB, 969 entries of 245.1 MiB compressed to 4.9%, in 91.2 s"
// ("..., with hello.exe's console subsystem and icon, in 1.2 s" for a program)
// or, for a wrapped payload, "wrote app.exe: 12.3 MiB around p.payload, in 0.8 s".
std::string summary_line(const pack_summary& summary);

// "812 bytes", "12.3 MiB": a size as the summary shows it.
std::string size_text(uint64_t bytes);

// Prints the line to stderr.
void print_summary(const pack_summary& summary);

