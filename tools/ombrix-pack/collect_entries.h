// Everything the archive will hold, checked and in archive order, before a
// single output byte is written.
#pragma once
#include <vector>

#include "ombrix-pack/pack_entry.h"
#include "ombrix-pack/pack_inputs.h"
#include "ombrix-pack/pack_options.h"

// Needs the sources as parsed. Guarantees on success: the module first (named by
// its file name), then the files of every folder and every --add, in
// archive order whatever the order of the arguments; every name valid and
// no two clashing on Windows; every file readable when listed, and every
// file and folder read recorded in inputs. Fails, reported, on any refusal.
bool collect_entries(const pack_sources& sources, std::vector<pack_entry>* entries, pack_inputs* inputs);
