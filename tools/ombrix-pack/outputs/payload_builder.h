// The payload alone (--payload-only): the archive of the sources,
// compressed into a file of its own, for an executable made later with
// --payload.
#pragma once
#include "ombrix-pack/archive/payload_writer.h"
#include "ombrix-pack/inputs/collect_entries.h"
#include "ombrix-pack/outputs/run_outputs.h"

// Needs the sources as parsed and the time the run started
// (monotonic_seconds). Guarantees the payload at outputs.output (and the
// dependency file when asked for), or on failure no file there and none
// beside it. Fails, reported.
bool build_payload(const pack_sources& sources, const payload_settings& compression, const output_paths& outputs,
                   double started);
