#include "ombrix-pack/outputs/exe_builder.h"

#include <errno.h>
#include <string.h>

#include <vector>

#include "ombrix-pack/archive/payload_check.h"
#include "ombrix-pack/archive/payload_summary.h"
#include "ombrix-pack/common/text_units.h"
#include "ombrix-pack/common/utf8_text.h"
#include "ombrix-pack/host/host_files.h"
#include "ombrix-pack/host/host_system.h"
#include "ombrix-pack/host/progress.h"
#include "ombrix-pack/host/report.h"
#include "ombrix-pack/host/summary.h"
#include "ombrix-pack/image/image_writer.h"
#include "ombrix-pack/inputs/pack_inputs.h"
#include "ombrix-pack/inputs/pe_module_check.h"
#include "ombrix-pack/outputs/exe_plan.h"
#include "paths/kept_folder_name.h"

namespace {

const size_t copy_piece = 1 << 20;

// "2147287040 bytes (2.0 GiB)"
std::string bytes_text(uint64_t bytes) { return std::to_string(bytes) + " bytes (" + size_text(bytes) + ")"; }

// The image's limit, named in one line with what exceeds it.
void report_too_big(const std::string& payload, uint64_t room) {
    report_error("%s the %s an executable holds: a Windows image stays below 2 GiB", payload.c_str(),
                 bytes_text(room).c_str());
}

// A payload given whole is measured before anything else is read.
bool check_payload_size(const std::string& path, uint64_t room) {
    file_facts facts;
    if (!path_facts(path, &facts) || facts.size <= room) return true;
    report_too_big("the payload " + printable_path(path) + " is " + bytes_text(facts.size) +
                       ", more than",
                   room);
    return false;
}

bool check_module_machine(const std::string& module) {
    uint16_t machine = 0;
    std::string why;
    if (check_pe_module_file(module, &machine, &why) != pe_ok) return true;  // collect_entries reports it
    if (machine == pe_machine_x86_64) return true;
    report_error("%s is not an x86-64 DLL (machine 0x%04x); the 64-bit launcher cannot load it",
                 printable_path(module).c_str(), machine);
    return false;
}

// A wrapped payload unchecked: whatever file it is, as long as it can be
// read.
bool check_readable_payload(const std::string& path, pack_inputs* inputs) {
    return record_input_file(path, "the payload", inputs);
}

// The payload file's bytes, copied to fd at offset; *length is their count.
bool copy_payload(const std::string& path, int fd, uint64_t offset, uint64_t* length) {
    const int source = open_for_reading(path);
    std::vector<char> piece(copy_piece);
    size_t got = 0;
    *length = 0;
    bool ok = source >= 0;
    while (ok && (ok = read_some(source, piece.data(), piece.size(), &got)) && got > 0) {
        if (!write_at(fd, offset + *length, piece.data(), got)) {
            report_error("cannot write the output: %s", strerror(errno));
            close_file(source);
            return false;
        }
        *length += got;
    }
    if (!ok) report_error("cannot read the payload %s: %s", printable_path(path).c_str(), strerror(errno));
    close_file(source);
    return ok;
}

// The entries compressed straight into fd at offset, stopped as soon as
// the payload outgrows room; *length is the payload's size.
bool compress_payload(const std::vector<pack_entry>& entries, const payload_settings& compression, uint64_t room,
                      int fd, uint64_t offset, uint64_t* length) {
    if (!seek_to(fd, offset)) {
        report_error("cannot write the output: %s", strerror(errno));
        return false;
    }
    uint64_t total = 0;
    for (const pack_entry& entry : entries) total += entry.size;
    progress_start(total);
    switch (write_payload(fd, entries, compression, room)) {
        case payload_written: break;
        case payload_write_failed: return false;
        case payload_too_big:
            report_too_big("the payload of " + std::to_string(entries.size()) + " files (" + size_text(total) +
                               ") grew, while it was compressed, past",
                           room);
            return false;
    }
    progress_end();
    uint64_t end = 0;
    if (!file_offset(fd, &end)) {
        report_error("cannot write the output: %s", strerror(errno));
        return false;
    }
    *length = end - offset;
    return true;
}

// A cached launcher's folder holds the stamp beside the payload's files:
// the clash names the file that would take its name, as every other name
// error does, or the wrapped payload that holds one.
bool check_cache_entries(const image_extraction& extraction, const std::vector<pack_entry>& entries,
                         const std::string& payload) {
    if (!extraction.cached || !extraction.summary.names_kept_stamp) return true;
    const std::string stamp = utf16_to_utf8(as_char16(kept_stamp_name));
    for (const pack_entry& entry : entries) {
        if (!entry.directories.empty() || !is_kept_stamp_name(as_units(entry.name.c_str()))) continue;
        report_error("%s: cannot be packed as \"%s\" with --cache: the launcher keeps its own mark, %s, at the "
                     "top of the folder (pack it in a folder, or under another name)",
                     printable_path(entry.path).c_str(), utf16_to_utf8(entry.name).c_str(), stamp.c_str());
        return false;
    }
    report_error("the payload %s has a top-level file named %s, which --cache keeps for the launcher's own mark",
                 printable_path(payload).c_str(), stamp.c_str());
    return false;
}

// The entries or the wrapped payload, checked and recorded as inputs;
// the summary a cached launcher reads is counted on the way.
bool gather_payload(const exe_settings& exe, const pack_sources& sources, payload_trust trust, uint64_t room,
                    std::vector<pack_entry>* entries, payload_summary* summary, pack_inputs* inputs) {
    const std::string& payload = exe.payload;
    if (!payload.empty() && !check_payload_size(payload, room)) return false;
    if (payload.empty()) {
        if (!check_module_machine(sources.module) || !gather_entries(sources, entries, inputs)) return false;
        summarize_entries(*entries, summary);
        return true;
    }
    if (trust == payload_unchecked)
        return check_readable_payload(payload, inputs) &&
               ((!exe.cache && exe.splash.empty()) || summarize_unchecked_payload(payload, summary));
    return check_payload_file(payload, summary) && record_input_file(payload, "the payload", inputs);
}

// Needs the plan made and the outputs open. Writes the payload, then the
// image around it, into the temporary output; fills in the sizes of the
// summary.
bool write_exe(const exe_settings& exe, const payload_settings& compression, exe_plan* plan,
               const std::vector<pack_entry>& entries, int fd, pack_summary* summary) {
    const uint64_t offset = image_payload_offset(plan->stub);
    uint64_t length = 0;
    const bool written = exe.payload.empty()
                             ? compress_payload(entries, compression, plan->payload_room, fd, offset, &length)
                             : copy_payload(exe.payload, fd, offset, &length);
    if (!written) return false;
    if (plan->extraction.cached && !identify_payload(fd, offset, length, &plan->extraction.summary)) return false;
    if (!finish_image(fd, plan->stub, constants_of(plan->texts, plan->extraction, length), plan->resources))
        return false;
    summary->payload_size = length;
    file_facts facts;
    summary->output_size = open_file_facts(fd, &facts) ? facts.size : 0;
    return true;
}

}  // namespace

bool build_exe(const exe_settings& exe, const pack_sources& sources, const payload_settings& compression,
               const output_paths& output_paths, payload_trust trust, double started) {
    exe_plan plan;
    pack_inputs inputs;
    std::vector<pack_entry> entries;
    if (!plan_exe(exe, sources, output_paths.output, &plan, &inputs) ||
        !gather_payload(exe, sources, trust, plan.payload_room, &entries, &plan.extraction.summary, &inputs) ||
        !check_cache_entries(plan.extraction, entries, exe.payload))
        return false;
    run_outputs outputs;
    if (!open_run_outputs(output_paths, inputs, &outputs)) return false;
    report_plan_doubts(plan, output_paths.output);
    pack_summary summary = {output_paths.output, 0, entries.size(), 0, 0, exe.payload, plan.taken, 0};
    for (const pack_entry& entry : entries) summary.input_bytes += entry.size;
    if (!write_exe(exe, compression, &plan, entries, outputs.output.fd, &summary) ||
        !commit_run_outputs(output_paths, inputs, &outputs)) {
        discard_run_outputs(&outputs);
        return false;
    }
    summary.seconds = monotonic_seconds() - started;
    print_summary(summary);
    return true;
}
