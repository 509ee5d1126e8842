// The kept folders of cached mode, side by side in the folder the template
// expands to (paths/cache_folder_name.h names them): making room for a new
// one, and removing those that nobody needs any more.
#pragma once
#include "base/text16.h"

// base\<the identity name starts with>.<tag>-<a unique part> into out
// (path_capacity units); name must pass is_cache_folder_name.
void compose_sibling_path(unit16* out, const unit16* base, const unit16* name, const unit16* tag);

// Removes the folder at path (a folder of the launcher's in base, named by
// name) unless some process holds it: it is renamed away first, which
// fails while it is held, then its tree is removed. A link or file in its
// place is removed itself, never followed. What can't be removed (a file
// still open) keeps the renamed folder, marked again, for a later start.
// True when it was renamed away.
bool discard_cache_folder(const unit16* base, const unit16* name);

// Removes, as discard_cache_folder does, the folders in base that carry the
// launcher's mark and that no process holds, except the one named identity:
// the leftovers of starts that were cut short or lost a race (named
// "<identity>.<tag>-..."), and with other_payloads also the folders of other
// payloads (another identity alone). Folders without the mark, and names of
// other shapes, are never touched. Best effort: failures are skipped.
void remove_unused_cache_folders(const unit16* base, const unit16* identity, bool other_payloads);
