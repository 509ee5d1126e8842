// An existing payload is wrapped only once it has been walked as the
// launcher will walk it, so a damaged or foreign file never becomes an exe
// that fails on the user's machine.
#pragma once
#include <string>

// Needs a path to a readable file. True when it is a whole payload: "QVZ",
// a frame starting 28 B5 2F FD 00 88 and complete, every entry name valid,
// the first a top-level x86-64 DLL exporting run_code, every entry's size
// present, the end marker with nothing decoded after it, then exactly the
// zero byte and the u64 count of the bytes before the count. Otherwise
// reports what is wrong and returns false.
bool check_payload_file(const std::string& path);
