// The run mark's name and text. Beside every run folder (the default mode's
// extraction folder) lies a small file named as the folder with
// run_mark_suffix appended: its text says the folder is this launcher's and
// which parent process made it, and every process of the run holds it open
// for as long as it lives (folders/run_mark.h), so the folder can be told
// apart from other programs' folders and from folders in use.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "base/text16.h"
#include "paths/template_match.h"

inline constexpr unit16 run_mark_suffix[] = U16(".mark");

// Room for the longest mark text.
enum { run_mark_text_capacity = 96 };

// Writes the mark of a run whose parent is the process parent_id, created at
// parent_created (a FILETIME count), into out (run_mark_text_capacity
// bytes, no terminator); returns its length.
size_t format_run_mark(char* out, uint32_t parent_id, uint64_t parent_created);

// True when the size bytes begin with the signature line that every mark
// of this launcher has begun with.
bool is_launcher_run_mark(const char* bytes, size_t size);

// True when the size bytes are exactly the mark format_run_mark writes for
// that parent.
bool run_mark_names_parent(const char* bytes, size_t size, uint32_t parent_id, uint64_t parent_created);

// True when name (one path component) is a run mark's: an extraction
// folder's name as leaf_template (the extraction template's last component)
// generates it, with fixed_text's texts (see name_fits_template), then
// run_mark_suffix.
bool is_run_mark_name(const unit16* name, const unit16* leaf_template, fixed_placeholder_text_fn fixed_text);
