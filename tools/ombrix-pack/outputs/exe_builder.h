// The finished executable: the payload and the image's constants written
// into the kit's stub image, with the version record, icon and manifest as
// its resources (image/image_writer.h). No tool runs.
#pragma once
#include <string>

#include "ombrix-pack/archive/payload_writer.h"
#include "ombrix-pack/inputs/collect_entries.h"
#include "ombrix-pack/outputs/exe_settings.h"
#include "ombrix-pack/outputs/run_outputs.h"

// How a wrapped payload is taken: checked entry by entry as the launcher
// walks it, or as it is. Only a test driver wraps unchecked, to make the
// executables a damaged download or a foreign file would give.
enum payload_trust { payload_checked, payload_unchecked };

// Needs the settings as parsed (exe.payload set when trust is
// payload_unchecked; sources then empty) and the time the run started
// (monotonic_seconds).
// Checks everything it can before compressing (texts, template, kit,
// icon, entries, imported DLLs, that no output is an input, that the
// outputs can be created), then writes the payload straight into the
// temporary output and the image around it, and leaves at
// outputs.output the whole executable (and the dependency file when
// asked for), or on failure nothing there. Fails, reported.
bool build_exe(const exe_settings& exe, const pack_sources& sources, const payload_settings& compression,
               const output_paths& outputs, payload_trust trust, double started);
