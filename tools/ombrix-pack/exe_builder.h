// The finished executable: the payload and the image's constants written
// into the kit's stub image, with the version record, icon and manifest as
// its resources (image_writer.h). No tool runs.
#pragma once
#include "ombrix-pack/pack_options.h"

// How a wrapped payload is taken: checked entry by entry as the launcher
// walks it, or as it is. Only a test driver wraps unchecked, to make the
// executables a damaged download or a foreign file would give.
enum payload_trust { payload_checked, payload_unchecked };

// Needs parsed options without --payload-only (with --payload when trust is
// payload_unchecked) and the time the run started (monotonic_seconds).
// Checks everything it can before compressing (texts, template, kit,
// icon, entries, imported DLLs, that no output is an input, that the
// outputs can be created), then writes the payload straight into the
// temporary output and the image around it, and leaves at
// options.outputs.output the whole executable (and the dependency file when
// asked for), or on failure nothing there. Fails, reported.
bool build_exe(const pack_options& options, payload_trust trust, double started);
