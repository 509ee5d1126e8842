// ombrix-pack: packs a Windows application module and its folder into the
// payload the launcher extracts, and by default links the launcher around
// it into the finished executable. Steps, each in its own file: parse the
// options, collect and check the entries, write the payload, build the exe.
#include <vector>

#include "ombrix-pack/collect_entries.h"
#include "ombrix-pack/exe_builder.h"
#include "ombrix-pack/output_file.h"
#include "ombrix-pack/pack_options.h"
#include "ombrix-pack/payload_writer.h"
#include "ombrix-pack/progress.h"
#include "ombrix-pack/report.h"

// Needs entries as collected. Guarantees the payload at options.output, or
// on failure no file there and none beside it.
static bool write_payload_file(const pack_options& options, const std::vector<pack_entry>& entries) {
    output_file out;
    if (!output_open(options.output, &out)) return false;
    uint64_t total = 0;
    for (const pack_entry& entry : entries) total += entry.size;
    progress_start(total);
    if (!write_payload(out.fd, entries, {options.level, options.threads})) {
        output_discard(&out);
        return false;
    }
    progress_end();
    return output_commit(&out);
}

int main(int argc, char** argv) {
    pack_options options;
    switch (parse_pack_options(argc, argv, &options)) {
        case parse_help: return 0;
        case parse_error: return 1;
        case parse_run: break;
    }
    if (!options.payload_only) return build_exe(options) ? 0 : 1;
    std::vector<pack_entry> entries;
    if (!collect_entries(options, &entries)) return 1;
    return write_payload_file(options, entries) ? 0 : 1;
}
