// An existing payload is wrapped only once it has been walked as the
// launcher will walk it, so a damaged or foreign file never becomes an exe
// that fails on the user's machine.
#pragma once
#include <string>

#include "ombrix-pack/archive/payload_summary.h"

// Needs a path to a readable file. True when it is a whole payload: "QVZ",
// a frame starting 28 B5 2F FD 00 88 and complete, every entry name valid,
// the first a top-level x86-64 DLL exporting run_code, every entry's size
// present, the end marker with nothing decoded after it, then exactly the
// zero byte and the u64 count of the bytes before the count. Otherwise
// reports what is wrong and returns false. Every entry met on the way is
// counted into summary (its identity is left as it was).
bool check_payload_file(const std::string& path, payload_summary* summary);

// The same walk over a file the unchecked wrap takes (outputs/exe_builder.h):
// whatever it meets before the first fault is counted into summary, and
// nothing is refused. False, reported, only when the file can't be read.
bool summarize_unchecked_payload(const std::string& path, payload_summary* summary);
