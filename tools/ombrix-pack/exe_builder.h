// The finished executable: the launcher from the kit linked around the
// payload, with the version record, icon and manifest as resources, by the
// steps the kit's launcher.link describes.
#pragma once
#include "ombrix-pack/pack_options.h"

// Needs parsed options without --payload-only. Checks every setting before
// compressing anything, builds in a work folder and leaves at
// options.output the whole executable, or on failure nothing there and no
// work folder (unless --keep-work asked to keep it). Fails, reported.
bool build_exe(const pack_options& options);
