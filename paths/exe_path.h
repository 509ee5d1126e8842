// The launcher's own executable path, and the path operations behind its
// resolved form.
#pragma once
#include <stddef.h>

#include "base/text16.h"

// Own path: resolved == false gives the module file name exactly as the
// system reports it; resolved == true gives its final path (links followed,
// stored case, no \\?\ before a drive letter) with the directory part in
// short form. Computed once per form and cached; the same pointer is
// returned every time. A module file name that can't be had or arrives cut
// off aborts the process.
const unit16* resolve_executable_path(bool resolved);

// resolve == false: copies source into destination. resolve == true: the
// final path of the file that source names, or source unchanged when the
// file can't be opened (a directory, a missing file) or the query fails.
// source and destination may be the same buffer. A final path that does
// not fit capacity aborts.
void normalize_final_path(unit16* destination, const unit16* source, size_t capacity, bool resolve);

// Rewrites path in place: the part before its last backslash becomes its
// short form (unchanged when the query fails), the last component stays.
void shorten_path(unit16* path, size_t capacity);

// Replaces path (a buffer of path_capacity units) by its full path; a
// failed query or a full path of more than 4095 units aborts.
void make_path_absolute(unit16* path);
