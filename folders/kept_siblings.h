// Making room beside a kept folder and clearing what nobody needs any more:
// the siblings of folders/kept_folder.h.
#pragma once
#include "base/text16.h"
#include "folders/kept_location.h"

// Creates a new sibling of the kept folder, named
// "<identity>.new-<unique>", and fills path (path_capacity units) with its
// full path; its folders above are made first. It is held: open for
// renaming by this process when to_rename (which keeps every other process
// from opening it, to list it too), as an ordinary holder otherwise. Returns
// the hold. One that can't be created or held is reported as the default
// mode reports it: the application module's path inside it could not be
// opened.
void* make_sibling(const kept_folder* kept, unit16* path, bool to_rename);

// Removes the folder at path (one of the launcher's folders in kept->base)
// unless some process holds it: it is renamed away first
// ("<its identity>.old-<unique>"), which fails while it is held, then its
// tree is removed. A link or file in its place is removed itself, never
// followed. The stamp goes last, so what can't be removed now (a file
// still open, a process ending on the way) keeps the renamed folder with
// its stamp, for a later start. True when it was renamed away.
bool discard_kept_folder(const kept_folder* kept, const unit16* path);

// Removes, as discard_kept_folder does, the folders in kept->base that carry
// the launcher's stamp and that no process holds, except the kept folder
// itself: the leftovers of starts that were cut short or lost a race (named
// "<identity>.<tag>-..."), and with other_payloads also the kept folders of
// other payloads (another identity alone) that no start has used for a
// week (folders/kept_use_rule.h): those of payloads used in turn stay.
// Folders without the stamp, and names of other shapes, are never touched.
// Best effort: failures are skipped.
void remove_unused_kept_folders(const kept_folder* kept, bool other_payloads);

// The same removal with other_payloads, on a thread of its own
// (folders/background_work.h) once the application has had its start, so
// that no start waits for the old folders to go. Stopped before its pause
// is over, it does nothing. stop_removing_unused_kept_folders asks it to
// stop between folders and waits a short while; what is left then is
// finished by a later start.
void start_removing_unused_kept_folders(const kept_folder* kept);
void stop_removing_unused_kept_folders();
