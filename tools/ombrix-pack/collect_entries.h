// Everything the archive will hold, checked and in archive order, before a
// single output byte is written.
#pragma once
#include <vector>

#include "ombrix-pack/pack_entry.h"
#include "ombrix-pack/pack_options.h"

// Needs parsed options. Guarantees on success: the module first (named by
// its file name), then the folder's files in archive order; every name
// valid and no two clashing on Windows; every file readable when listed;
// the output is none of them. Fails, reported, on any refusal.
bool collect_entries(const pack_options& options, std::vector<pack_entry>* entries);
