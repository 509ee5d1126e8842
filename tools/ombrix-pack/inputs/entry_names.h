// Archive names of the packed files, and the refusals that keep extraction
// on Windows safe: every name creatable, none overwriting another.
#pragma once
#include <string>
#include <vector>

#include "ombrix-pack/inputs/pack_entry.h"

// Needs the path components of a file (directories, then its name) as
// Linux bytes. Guarantees on success that entry holds the UTF-16 name and
// that entry_name_is_valid accepts it. Fails, reported with path, when a
// component is not UTF-8 or contains a backslash, or when the name is not
// valid; the message says why.
bool make_entry(const std::vector<std::string>& components, const std::string& path, pack_entry* entry);

// Why entry_name_is_valid refuses name, in words.
std::string describe_invalid_name(const std::u16string& name);

// Keeps one of the entries that are the same file under the same name, as
// a module inside a folder that is also packed is: the first; the others
// are dropped, order kept. The same file under names that differ in case
// stays a clash (check_name_clashes).
void drop_repeated_files(std::vector<pack_entry>* entries);

// Fails, reported with both paths, when two entries have names equal
// without regard to case (as the launcher's Windows file system compares),
// or when an entry's name equals without regard to case a directory
// holding another entry.
bool check_name_clashes(const std::vector<pack_entry>& entries);
