#include "ombrix-pack/outputs/exe_builder.h"

#include <errno.h>
#include <string.h>

#include <vector>

#include "ombrix-pack/archive/payload_check.h"
#include "ombrix-pack/archive/payload_writer.h"
#include "ombrix-pack/common/text_units.h"
#include "ombrix-pack/common/utf8_text.h"
#include "ombrix-pack/host/file_io.h"
#include "ombrix-pack/host/host_files.h"
#include "ombrix-pack/host/host_paths.h"
#include "ombrix-pack/host/host_system.h"
#include "ombrix-pack/host/install_layout.h"
#include "ombrix-pack/host/output_file.h"
#include "ombrix-pack/host/progress.h"
#include "ombrix-pack/host/report.h"
#include "ombrix-pack/host/summary.h"
#include "ombrix-pack/image/ico_file.h"
#include "ombrix-pack/image/image_texts.h"
#include "ombrix-pack/image/image_writer.h"
#include "ombrix-pack/image/splash_picture.h"
#include "ombrix-pack/image/version_resource.h"
#include "ombrix-pack/inputs/collect_entries.h"
#include "ombrix-pack/inputs/extract_template.h"
#include "ombrix-pack/inputs/manifest_check.h"
#include "ombrix-pack/inputs/pack_inputs.h"
#include "ombrix-pack/inputs/pe_module_check.h"
#include "ombrix-pack/outputs/run_outputs.h"
#include "paths/kept_folder_name.h"
#include "resources/image_constants.h"

namespace {

const size_t copy_piece = 1 << 20;

// Everything about the image that does not depend on the payload.
struct exe_plan {
    stub_image stub;
    image_texts texts;
    image_extraction extraction;
    std::vector<resource_entry> resources;
    uint64_t payload_room;  // the largest payload the image can hold
};

bool ends_in_exe(const std::string& name) {
    if (name.size() <= 4 || name[name.size() - 4] != '.') return false;
    const char* ending = "exe";
    for (int i = 0; i < 3; ++i)
        if ((name[name.size() - 3 + i] | 0x20) != ending[i]) return false;
    return true;
}

std::string default_internal_name(const std::string& output) {
    std::string name = path_leaf(output);
    if (ends_in_exe(name)) name.resize(name.size() - 4);
    return name;
}

bool check_text_option(const char* option, const std::string& text) {
    std::string why;
    if (check_image_text(text, &why)) return true;
    report_error("%s cannot be used: %s", option, why.c_str());
    return false;
}

// The version record's texts, defaults filled in from the output's name.
bool plan_texts(const exe_settings& settings, const std::string& output, image_texts* texts) {
    if (!parse_image_version(settings.app_version, &texts->version)) {
        report_error("--app-version must be four numbers of 0..65535 joined by dots, like 1.2.3.4, not '%s'",
                     printable_path(settings.app_version).c_str());
        return false;
    }
    texts->internal_name = settings.internal_name.empty() ? default_internal_name(output) : settings.internal_name;
    texts->product = settings.product.empty() ? texts->internal_name : settings.product;
    texts->company = settings.company.empty() ? texts->product : settings.company;
    return check_text_option("--internal-name", texts->internal_name) &&
           check_text_option("--product", texts->product) && check_text_option("--company", texts->company);
}

// The extraction folder's template, checked with the texts it may use.
bool plan_extraction(const exe_settings& settings, const image_texts& texts, image_extraction* extraction) {
    extraction->cached = settings.cache;
    extraction->shows_progress = !settings.splash.empty();
    const bool given = !settings.extract_to.empty();
    extraction->folder_template =
        given ? settings.extract_to : settings.cache ? default_cache_template : default_extract_template;
    std::string why;
    std::u16string units;
    if (utf8_to_utf16(extraction->folder_template, &units) && units.size() >= OMBRIX_TEMPLATE_ROOM)
        why = "it is longer than the launcher's " + std::to_string(OMBRIX_TEMPLATE_ROOM - 1) + " UTF-16 units";
    else if (check_extract_template(extraction->folder_template, settings.cache, settings.allow_shared_root,
                                    {texts.company, texts.product, version_dotted(texts.version),
                                     settings.company.empty()},
                                    &why))
        return true;
    const std::string shown = printable_path(extraction->folder_template);
    if (given)
        report_error("--extract-to '%s' cannot be used: %s", shown.c_str(), why.c_str());
    else
        report_error("--cache's folder '%s' cannot be used: %s (or give another with --extract-to)", shown.c_str(),
                     why.c_str());
    return false;
}

bool read_kit_file(const std::string& kit, const std::string& name, std::string* bytes, pack_inputs* inputs) {
    const std::string path = join_path(kit, name);
    std::string why;
    if (!record_input_file(path, "the kit file", inputs)) return false;
    if (read_whole_file(path, bytes, &why)) return true;
    report_error("cannot read the kit file %s: %s", printable_path(path).c_str(), why.c_str());
    return false;
}

// The application's manifest in place of the kit's, checked as Windows
// will read it.
bool read_own_manifest(const std::string& path, std::string* manifest, pack_inputs* inputs) {
    std::string why;
    if (!record_input_file(path, "the manifest", inputs)) return false;
    if (!read_whole_file(path, manifest, &why)) {
        report_error("cannot read the manifest %s: %s", printable_path(path).c_str(), why.c_str());
        return false;
    }
    if (check_manifest(*manifest, &why)) return true;
    report_error("--manifest %s cannot be used: %s", printable_path(path).c_str(), why.c_str());
    return false;
}

bool read_icon(const std::string& path, icon_resources* icons) {
    std::string bytes, why;
    if (!read_whole_file(path, &bytes, &why)) {
        report_error("cannot read the icon %s: %s", printable_path(path).c_str(), why.c_str());
        return false;
    }
    if (read_ico(bytes, icons, &why)) return true;
    report_error("the icon %s cannot be used: %s", printable_path(path).c_str(), why.c_str());
    return false;
}

// The splash picture, decoded into the resource the launcher shows as it
// is; an empty one without --splash.
bool read_splash(const std::string& path, std::string* picture, pack_inputs* inputs) {
    if (path.empty()) return true;
    std::string bytes, why;
    if (!record_input_file(path, "the splash picture", inputs)) return false;
    if (read_whole_file(path, &bytes, &why) && read_splash_png(bytes, picture, &why)) return true;
    report_error("the splash picture %s cannot be used: %s", printable_path(path).c_str(), why.c_str());
    return false;
}

// The splash launcher is the only one that shows a picture.
launcher_kind stub_kind(const exe_settings& settings) {
    return settings.splash.empty() ? settings.kind : launcher_splash;
}

// The stub, the manifest (the kit's or the application's), the icon and
// the splash picture, each recorded as an input; the resources are made
// now, so a kit, icon, manifest or picture that cannot serve is found
// before anything is compressed.
bool plan_kit(const exe_settings& settings, exe_plan* plan, pack_inputs* inputs) {
    const std::string kit = settings.kit.empty() ? installed_kit_dir() : settings.kit;
    if (kit.empty()) {
        report_error("no kit folder: pass --kit DIR (ombrix-pack finds its own kit in %s beside its folder, where "
                     "an install and the build tree put it)",
                     kit_beside_program().c_str());
        return false;
    }
    inputs->kit = kit;
    const std::string stub_name = stub_file_name(stub_kind(settings));
    const std::string stub_path = join_path(kit, stub_name);
    std::string manifest, splash, why;
    if (!record_input_file(stub_path, "the kit file", inputs)) return false;
    if (!read_stub_image(stub_path, &plan->stub, &why)) {
        report_error("the kit's %s cannot be used: %s", stub_name.c_str(), why.c_str());
        return false;
    }
    if (settings.manifest.empty() ? !read_kit_file(kit, kit_manifest_file, &manifest, inputs)
                                  : !read_own_manifest(settings.manifest, &manifest, inputs))
        return false;
    const std::string icon_path = settings.icon.empty() ? join_path(kit, kit_default_icon_file) : settings.icon;
    if (!record_input_file(icon_path, settings.icon.empty() ? "the kit file" : "the icon", inputs)) return false;
    icon_resources icons;
    if (!read_icon(icon_path, &icons) || !read_splash(settings.splash, &splash, inputs)) return false;
    plan->resources = image_resources(icons, splash, version_resource(plan->texts), manifest);
    plan->payload_room = image_payload_room(plan->stub, resource_section(plan->resources, 0).size());
    return true;
}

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

// Every cheap check, before any compression: texts, version, extraction
// folder, kit, icon.
bool plan_exe(const exe_settings& settings, const std::string& output, exe_plan* plan, pack_inputs* inputs) {
    return plan_texts(settings, output, &plan->texts) &&
           plan_extraction(settings, plan->texts, &plan->extraction) && plan_kit(settings, plan, inputs);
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

// Doubts about an executable that passed every check, said before it is
// written: a name Windows does not start as a program (Explorer opens a
// file without .exe with another program, or asks which), and a folder
// named by the product twice because {COMPANY} fell back to it. The
// version record's CompanyName gets the same fallback without a word:
// Windows' file properties do not show it.
void report_doubts(const exe_settings& settings, const exe_plan& plan, const std::string& output) {
    const std::string name = path_leaf(output);
    if (!ends_in_exe(name))
        report_warning("%s does not end in .exe: Windows will not start it from Explorer (name it %s.exe)",
                       printable_path(output).c_str(), printable_path(name).c_str());
    if (settings.company.empty() && template_uses_company(plan.extraction.folder_template))
        report_warning("no --company given: {COMPANY} in the extraction folder's template '%s' is the product's "
                       "text, '%s'; give --company to name that folder after its maker",
                       printable_path(plan.extraction.folder_template).c_str(),
                       printable_path(plan.texts.company).c_str());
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
    if (!plan_exe(exe, output_paths.output, &plan, &inputs) ||
        !gather_payload(exe, sources, trust, plan.payload_room, &entries, &plan.extraction.summary, &inputs) ||
        !check_cache_entries(plan.extraction, entries, exe.payload))
        return false;
    run_outputs outputs;
    if (!open_run_outputs(output_paths, inputs, &outputs)) return false;
    report_doubts(exe, plan, output_paths.output);
    pack_summary summary = {output_paths.output, 0, entries.size(), 0, 0, exe.payload, 0};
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
