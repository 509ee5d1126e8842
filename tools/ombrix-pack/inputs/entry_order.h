// The order of the folder's files in the archive, fixed so that the same
// folder always gives the same payload: top-level files first, then by
// directory components one by one, then by file name; every comparison by
// UTF-16 code unit.
#pragma once
#include <vector>

#include "ombrix-pack/inputs/pack_entry.h"

bool entry_goes_before(const pack_entry& a, const pack_entry& b);

void sort_entries(std::vector<pack_entry>* entries);
