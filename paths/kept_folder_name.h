// Names in the folder a cached launcher's template expands to, where the
// kept folders lie side by side (folders/kept_folder.h). A payload's kept
// folder is named by its identity, 16 lowercase hexadecimal digits (the
// packer's content hash of the payload). A start that unpacks fills a
// sibling first, the identity, a dot, a tag and a unique part
// ("<identity>.new-<unique>"), and a folder on its way out is renamed to
// "<identity>.old-<unique>" before it is removed. The stamp, a file at the
// top of each such folder, tells them apart from folders of the same shape
// that the launcher did not make.
#pragma once
#include <stddef.h>

#include "base/text16.h"

enum { payload_identity_length = 16 };

// The stamp's file name, at the top of every folder the launcher makes in
// cached mode. The packer refuses an entry of this name for --cache.
inline constexpr unit16 kept_stamp_name[] = U16("ombrix-onefile.mark");

// Tags of the two kinds of sibling.
inline constexpr unit16 filling_tag[] = U16("new");
inline constexpr unit16 leaving_tag[] = U16("old");

// True when name is exactly an identity.
bool is_identity_name(const unit16* name);

// True when name is an identity, alone or followed by a dot and more: a
// name the launcher may have given a folder in cached mode.
bool is_kept_folder_name(const unit16* name);

// True when name is the stamp's file name, ASCII letters in any case (as
// Windows compares them).
bool is_kept_stamp_name(const unit16* name);

// "<the identity that name starts with>.<tag>-<unique>" into out (capacity
// units); name must pass is_kept_folder_name. Overflow aborts.
void compose_sibling_name(unit16* out, size_t capacity, const unit16* name, const unit16* tag, const unit16* unique);
