// The finished executable: the launcher from the kit linked around the
// payload, with the version record, icon and manifest as resources, by the
// steps the kit's launcher.link describes.
#pragma once
#include "ombrix-pack/pack_options.h"

// Needs parsed options without --payload-only, and the time the run
// started (monotonic_seconds). Checks everything it can before compressing
// (texts, kit, icon, cross tools, entries, imported DLLs, that no output is
// an input, that the outputs can be created), builds in a work folder and
// leaves at options.output the whole executable (and the dependency file
// when asked for), or on failure nothing there and no work folder (unless
// --keep-work asked to keep it). Fails, reported.
bool build_exe(const pack_options& options, double started);
