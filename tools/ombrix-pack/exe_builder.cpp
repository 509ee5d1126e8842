/*
 * Builds the Windows executable. plan_exe first runs every cheap check into an exe_plan, before
 * anything is compressed. Then the entries are collected or a given payload is checked, and the
 * outputs are opened. build_in places the payload in a work folder, writes the generated sources
 * there, runs the kit's recipe through the cross tools, and commits the outputs. pack_inputs
 * gathers every file read and is passed to the outputs' open and commit; outputs opened before a
 * failure are discarded.
 */
#include "ombrix-pack/exe_builder.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "ombrix-pack/collect_entries.h"
#include "ombrix-pack/extract_template.h"
#include "ombrix-pack/icon_check.h"
#include "ombrix-pack/image_texts.h"
#include "ombrix-pack/install_layout.h"
#include "ombrix-pack/link_recipe.h"
#include "ombrix-pack/missing_dlls.h"
#include "ombrix-pack/output_file.h"
#include "ombrix-pack/pack_inputs.h"
#include "ombrix-pack/payload_check.h"
#include "ombrix-pack/payload_source.h"
#include "ombrix-pack/payload_writer.h"
#include "ombrix-pack/pe_module_check.h"
#include "ombrix-pack/progress.h"
#include "ombrix-pack/rc_writer.h"
#include "ombrix-pack/report.h"
#include "ombrix-pack/run_outputs.h"
#include "ombrix-pack/run_tool.h"
#include "ombrix-pack/summary.h"
#include "ombrix-pack/utf8_text.h"
#include "ombrix-pack/work_dir.h"
#include "paths/kept_folder_name.h"

namespace {

// The kit's files the packer itself reads, besides the recipe's link files.
const char recipe_file[] = "launcher.link";
// plan_kit checks these exist and records them. It reads all but ombrix.ico; plan_exe reads the
// icon when no --icon is given.
const char* const template_files[] = {"payload.s.in", "launcher.rc.in", "launcher.manifest", "ombrix.ico"};
// The payload's name in the work folder, which payload.s includes.
const char payload_work_name[] = "payload.bin";

// What planning decides, carried to build_in: the kit's absolute folder, the parsed recipe, the
// filled-in templates, the icon bytes, the texts and the extraction settings, whose summary the
// payload steps fill.
struct exe_plan {
    std::string kit;
    link_recipe recipe;
    std::string payload_source;  // the kit's payload.s.in filled in
    std::string icon_path;
    std::string icon_bytes;
    std::string rc;        // the kit's launcher.rc.in filled in
    std::string manifest;  // the kit's launcher.manifest
    image_texts texts;
    image_extraction extraction;
};

// Reads the whole file in 64 KiB chunks. On a read error, why holds strerror and bytes keeps what
// was read before the error.
bool read_file(const std::string& path, std::string* bytes, std::string* why) {
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr) {
        *why = strerror(errno);
        return false;
    }
    bytes->clear();
    char buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) bytes->append(buffer, got);
    const bool ok = !ferror(file);
    if (!ok) *why = strerror(errno);
    fclose(file);
    return ok;
}

bool write_new_file(const std::string& path, const std::string& bytes) {
    // The 'x' mode makes fopen fail if the file already exists. Every failure is reported here, so
    // callers just chain the results.
    FILE* file = fopen(path.c_str(), "wbx");
    bool ok = file != nullptr && fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file != nullptr && fclose(file) != 0) ok = false;
    if (!ok) report_error("cannot write %s: %s", printable_path(path).c_str(), strerror(errno));
    return ok;
}

std::string absolute_path(const std::string& path) {
    // A relative path is joined to the current folder. If getcwd fails, the path is returned
    // unchanged.
    if (!path.empty() && path[0] == '/') return path;
    char here[4096];
    if (getcwd(here, sizeof here) == nullptr) return path;
    return std::string(here) + "/" + path;
}

std::string default_internal_name(const std::string& output) {
    const size_t slash = output.rfind('/');
    std::string name = slash == std::string::npos ? output : output.substr(slash + 1);
    // The output's file name minus a case-insensitive .exe, so dist/App.EXE gives App. A name that
    // is exactly '.exe' is kept, because its size must exceed 4.
    if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".exe") == 0) name.resize(name.size() - 4);
    return name;
}

bool check_text_option(const char* option, const std::string& text) {
    std::string why;
    if (check_image_text(text, &why)) return true;
    report_error("%s cannot be used: %s", option, why.c_str());
    return false;
}

bool check_kit_file(const std::string& kit, const std::string& name, pack_inputs* inputs) {
    struct stat info;
    const std::string path = kit + "/" + name;
    // stat follows links, so a link to a regular file is accepted.
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        report_error("the kit %s has no %s (build the Windows side, or pass --kit DIR)", printable_path(kit).c_str(),
                     name.c_str());
        return false;
    }
    return record_input_file(path, "the kit file", inputs);
}

bool read_kit_recipe(const std::string& kit, link_recipe* recipe, pack_inputs* inputs) {
    if (!check_kit_file(kit, recipe_file, inputs)) return false;
    std::string text, why;
    if (!read_file(kit + "/" + recipe_file, &text, &why)) {
        report_error("cannot read the kit %s: %s", printable_path(kit).c_str(), why.c_str());
        return false;
    }
    if (!parse_link_recipe(text, recipe, &why)) {
        report_error("the kit's %s cannot be used: %s", recipe_file, why.c_str());
        return false;
    }
    return true;
}

// The extraction folder's template, checked with the texts it may use.
bool plan_extraction(const pack_options& options, const image_texts& texts, image_extraction* extraction) {
    extraction->cached = options.cache;
    const bool given = !options.extract_to.empty();
    // Without --extract-to, the default template depends on --cache. Either template is checked
    // with the company, product and dotted version it may use.
    extraction->folder_template =
        given ? options.extract_to : options.cache ? default_cache_template : default_extract_template;
    std::string why;
    if (check_extract_template(extraction->folder_template, options.cache,
                               {texts.company, texts.product, version_dotted(texts.version)}, &why))
        return true;
    const std::string shown = printable_path(extraction->folder_template);
    if (given)
        report_error("--extract-to '%s' cannot be used: %s", shown.c_str(), why.c_str());
    else
        report_error("--cache's folder '%s' cannot be used: %s (or give another with --extract-to)", shown.c_str(),
                     why.c_str());
    return false;
}

// Every kit file is there and readable, recorded as an input, and the
// templates are filled in now: a kit that cannot serve is found before
// anything is compressed.
bool plan_kit(const pack_options& options, exe_plan* plan, pack_inputs* inputs) {
    // An empty result means no installed kit was found, which is only an error when --kit is also
    // absent.
    plan->kit = options.kit.empty() ? installed_kit_dir() : options.kit;
    if (plan->kit.empty()) {
        report_error("no kit folder: pass --kit DIR (an installed ombrix-pack finds its own kit in "
                     "../share/ombrix-onefile/kit)");
        return false;
    }
    if (!read_kit_recipe(plan->kit, &plan->recipe, inputs)) return false;
    if (!options.toolchain_prefix.empty()) use_toolchain_prefix(options.toolchain_prefix, &plan->recipe);
    // Every link file and template must be a regular file in the kit, and is recorded before
    // anything is read.
    for (const std::string& name : plan->recipe.link_files)
        if (!check_kit_file(plan->kit, name, inputs)) return false;
    for (const char* name : template_files)
        if (!check_kit_file(plan->kit, name, inputs)) return false;
    // Made absolute only after the checks, so messages show the kit as given. Link files are later
    // passed as kit paths to tools run in the work folder.
    plan->kit = absolute_path(plan->kit);
    std::string payload_template, rc_template, why;
    if (!read_file(plan->kit + "/payload.s.in", &payload_template, &why) ||
        !read_file(plan->kit + "/launcher.rc.in", &rc_template, &why) ||
        !read_file(plan->kit + "/launcher.manifest", &plan->manifest, &why)) {
        report_error("cannot read the kit %s: %s", printable_path(plan->kit).c_str(), why.c_str());
        return false;
    }
    // payload.s is filled in to include payload.bin, and the rc to use icon.ico and
    // launcher.manifest: the names the work folder gives these files.
    if (!fill_payload_template(payload_template, payload_work_name, &plan->payload_source, &why)) {
        report_error("the kit's payload.s.in cannot be filled in: %s", why.c_str());
        return false;
    }
    if (!fill_rc_template(rc_template, plan->texts, "icon.ico", "launcher.manifest", &plan->rc, &why)) {
        report_error("the kit's launcher.rc.in cannot be filled in: %s", why.c_str());
        return false;
    }
    return true;
}

// The cross tools are run only after compressing; a missing one is found
// before. A tool named with a folder (--toolchain-prefix /opt/...) is taken
// as it is, others are looked up in PATH.
bool check_cross_tools(const link_recipe& recipe) {
    for (const std::string& program : {recipe.resource_compiler, recipe.compiler}) {
        // A name with a slash must be executable at that path, and any other name must be found in
        // PATH.
        const bool found = program.find('/') != std::string::npos ? access(program.c_str(), X_OK) == 0
                                                                  : tool_in_path(program);
        if (!found) {
            report_error("cannot find %s%s: building an executable needs the mingw-w64 cross tools "
                         "(see --toolchain-prefix, or use --payload-only)",
                         printable_path(program).c_str(), program.find('/') != std::string::npos ? "" : " in PATH");
            return false;
        }
    }
    return true;
}

// Every cheap check, before any compression: texts, version, extraction
// folder, kit, icon, cross tools.
bool plan_exe(const pack_options& options, exe_plan* plan, pack_inputs* inputs) {
    image_texts& texts = plan->texts;
    if (!parse_image_version(options.app_version, &texts.version)) {
        report_error("--app-version must be four numbers of 0..65535 joined by dots, like 1.2.3.4, not '%s'",
                     printable_path(options.app_version).c_str());
        return false;
    }
    // Each missing text falls back to the one before it. With -o out/Tool.exe and none of the
    // three given, internal name, product and company are all Tool.
    texts.internal_name = options.internal_name.empty() ? default_internal_name(options.output) : options.internal_name;
    texts.product = options.product.empty() ? texts.internal_name : options.product;
    texts.company = options.company.empty() ? texts.product : options.company;
    if (!check_text_option("--internal-name", texts.internal_name) || !check_text_option("--product", texts.product) ||
        !check_text_option("--company", texts.company))
        return false;
    // Extraction is planned after the texts because its template may use company, product and
    // version.
    if (!plan_extraction(options, texts, &plan->extraction)) return false;
    if (!plan_kit(options, plan, inputs)) return false;
    // Only a user's --icon is recorded here, because plan_kit already recorded the kit's icon.
    // Either icon must read and pass the ICO check.
    plan->icon_path = options.icon.empty() ? plan->kit + "/ombrix.ico" : options.icon;
    std::string why;
    if (!options.icon.empty() && !record_input_file(plan->icon_path, "the icon", inputs)) return false;
    if (!read_file(plan->icon_path, &plan->icon_bytes, &why)) {
        report_error("cannot read the icon %s: %s", printable_path(plan->icon_path).c_str(), why.c_str());
        return false;
    }
    if (!check_ico(plan->icon_bytes, &why)) {
        report_error("the icon %s cannot be used: %s", printable_path(plan->icon_path).c_str(), why.c_str());
        return false;
    }
    return check_cross_tools(plan->recipe);
}

bool check_module_machine(const std::string& module) {
    uint16_t machine = 0;
    std::string why;
    // A file that is not a usable PE module returns true here, since collect_entries reports it;
    // that avoids a second report.
    if (check_pe_module_file(module.c_str(), &why) != pe_ok) return true;  // collect_entries reports it
    if (!read_pe_machine_file(module.c_str(), &machine, &why)) {
        report_error("%s cannot be packed: %s", printable_path(module).c_str(), why.c_str());
        return false;
    }
    // Any machine other than x86-64 is refused, because the launcher is 64-bit.
    if (machine != pe_machine_x86_64) {
        report_error("%s is not an x86-64 DLL (machine 0x%04x); the 64-bit launcher cannot load it",
                     printable_path(module).c_str(), machine);
        return false;
    }
    return true;
}

// --payload-unchecked wraps whatever the file holds; it must only be a file
// the assembler can read.
bool check_readable_file(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0) {
        report_error("cannot read the payload %s: %s", printable_path(path).c_str(), strerror(errno));
        if (fd >= 0) close(fd);
        return false;
    }
    close(fd);
    if (!S_ISREG(info.st_mode)) {
        report_error("the payload %s is not a regular file", printable_path(path).c_str());
        return false;
    }
    return true;
}

bool pack_into(const pack_options& options, const std::vector<pack_entry>& entries, const std::string& path) {
    // O_EXCL with mode 0600 creates a fresh file that only the user can read. The progress total
    // is the sum of the entries' sizes.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        report_error("cannot create %s: %s", printable_path(path).c_str(), strerror(errno));
        return false;
    }
    uint64_t total = 0;
    for (const pack_entry& entry : entries) total += entry.size;
    progress_start(total);
    bool ok = write_payload(fd, entries, {options.level, options.threads});
    // A failed close is reported only when writing had succeeded, so it never adds to
    // write_payload's own failure. progress_end runs only on success.
    if (close(fd) != 0 && ok) {
        report_error("cannot write %s: %s", printable_path(path).c_str(), strerror(errno));
        ok = false;
    }
    if (ok) progress_end();
    return ok;
}

// The payload in the work folder: packed there, or a link to the payload
// the user gave.
bool place_payload(const pack_options& options, const std::vector<pack_entry>& entries, const std::string& work) {
    const std::string path = work + "/" + payload_work_name;
    // With --payload the file is not copied: payload.bin becomes a symlink to it. The target is
    // absolute because a relative one would resolve from the work folder.
    if (options.payload.empty()) return pack_into(options, entries, path);
    if (symlink(absolute_path(options.payload).c_str(), path.c_str()) != 0) {
        report_error("cannot link the payload into %s: %s", printable_path(work).c_str(), strerror(errno));
        return false;
    }
    return true;
}

bool write_sources(const exe_plan& plan, const std::string& work) {
    // The chain stops at the first failed write. texts.s is generated from the texts and
    // extraction settings; the other files are the planned bytes.
    return write_new_file(work + "/payload.s", plan.payload_source) &&
           write_new_file(work + "/texts.s", texts_assembly(plan.texts, plan.extraction)) &&
           write_new_file(work + "/launcher.rc", plan.rc) && write_new_file(work + "/icon.ico", plan.icon_bytes) &&
           write_new_file(work + "/launcher.manifest", plan.manifest);
}

// The steps of the kit's recipe, in the work folder.
bool compile_and_link(const exe_plan& plan, const std::string& work, const std::string& image_path) {
    const link_recipe& recipe = plan.recipe;
    const std::string log = work + "/tool.log";
    std::vector<std::string> resources = {recipe.resource_compiler};
    resources.insert(resources.end(), recipe.resource_flags.begin(), recipe.resource_flags.end());
    // Both assembly steps run the compiler with -c; the resource compiler turns launcher.rc into
    // resources.o.
    for (const char* arg : {"-i", "launcher.rc", "-o", "resources.o"}) resources.push_back(arg);
    if (!run_tool({recipe.compiler, "-c", "payload.s", "-o", "payload.o"}, work, log, "assembling the payload") ||
        !run_tool({recipe.compiler, "-c", "texts.s", "-o", "texts.o"}, work, log, "assembling the texts") ||
        !run_tool(resources, work, log, "windres"))
        return false;
    // Link order: the recipe's flags, the three objects, the kit's link files, the -l libraries,
    // then -o and the image path.
    std::vector<std::string> link = {recipe.compiler};
    link.insert(link.end(), recipe.link_flags.begin(), recipe.link_flags.end());
    for (const char* object : {"payload.o", "texts.o", "resources.o"}) link.push_back(object);
    for (const std::string& name : recipe.link_files) link.push_back(plan.kit + "/" + name);
    for (const std::string& library : recipe.libraries) link.push_back("-l" + library);
    link.push_back("-o");
    link.push_back(image_path);
    return run_tool(link, work, log, "linking the executable");
}

// The linker writes over the temporary output by name; it is then reopened
// so that it can be flushed and renamed into place.
bool link_into_output(const exe_plan& plan, const std::string& work, output_file* out) {
    // The descriptor is closed first so the linker can write the file by name, and set to -1 so a
    // failed link leaves no stale descriptor in out.
    close(out->fd);
    out->fd = -1;
    if (!compile_and_link(plan, work, absolute_path(out->temp_path))) return false;
    out->fd = open(out->temp_path.c_str(), O_RDWR | O_CLOEXEC);
    if (out->fd < 0) {
        report_error("cannot open the linked %s: %s", printable_path(out->temp_path).c_str(), strerror(errno));
        return false;
    }
    return true;
}

uint64_t file_size(const std::string& path) {
    struct stat info;
    // Returns 0 when stat fails.
    return stat(path.c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
}

// A cached launcher's folder holds the stamp beside the payload's files.
bool check_cache_entries(const image_extraction& extraction) {
    // Refused only for a cached launcher whose payload has a top-level name equal to the stamp's,
    // since both would share the folder's top.
    if (!extraction.cached || !extraction.summary.names_kept_stamp) return true;
    report_error("--cache keeps the name %s at the top of the folder for the launcher's own mark; the payload has a "
                 "top-level file of that name",
                 utf16_to_utf8(kept_stamp_name).c_str());
    return false;
}

// Only a cached launcher reads the payload's identity; it is the hash of
// the payload as placed in the work folder.
bool identify_placed_payload(exe_plan* plan, const std::string& work) {
    // The identity is taken from payload.bin after placement, so with --payload it is the file the
    // symlink leads to.
    if (!plan->extraction.cached) return true;
    return identify_payload_file(work + "/" + payload_work_name, &plan->extraction.summary);
}

// Needs every input recorded and the outputs open. Packs, links and
// commits the outputs in a work folder that is then removed (unless kept);
// fills in the sizes of the summary. On failure the outputs are left for
// the caller to discard.
bool build_in(const pack_options& options, exe_plan* plan, const std::vector<pack_entry>& entries,
              const pack_inputs& inputs, run_outputs* outputs, pack_summary* summary) {
    std::string work;
    if (!make_work_dir(options.keep_work, &work)) return false;
    // The order matters: the payload must be in place before it is identified and before payload.s
    // includes it, and the sources must exist before linking.
    bool ok = place_payload(options, entries, work) && identify_placed_payload(plan, work) &&
              write_sources(*plan, work) && link_into_output(*plan, work, &outputs->output);
    if (ok) {
        struct stat info;
        // Sizes come from the reopened output and from payload.bin, through its symlink when
        // --payload was given. Each is 0 when stat fails.
        summary->output_size = fstat(outputs->output.fd, &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
        summary->payload_size = file_size(work + "/payload.bin");
        ok = commit_run_outputs(options, inputs, outputs);
    }
    // The work folder goes whether or not the build succeeded, unless keep_work is set.
    if (options.keep_work.empty()) remove_work_dir(work);
    return ok;
}

}  // namespace

bool build_exe(const pack_options& options, double started) {
    exe_plan plan;
    pack_inputs inputs;
    if (!plan_exe(options, &plan, &inputs)) return false;
    std::vector<pack_entry> entries;
    payload_summary* payload = &plan.extraction.summary;
    // Without --payload, entries come from the module and sources and their imported DLLs are
    // checked. --payload-unchecked needs only a readable regular file, summarized for --cache.
    // Otherwise the given file must pass the payload check. Each path used is recorded as an
    // input.
    if (options.payload.empty()) {
        if (!check_module_machine(options.module) || !collect_entries(options, &entries, &inputs) ||
            !check_imported_dlls(entries, options.strict))
            return false;
        // This summary feeds check_cache_entries and the texts assembled later.
        summarize_entries(entries, payload);
    } else if (options.payload_unchecked) {
        if (!check_readable_file(options.payload) || !record_input_file(options.payload, "the payload", &inputs))
            return false;
        if (options.cache && !summarize_unchecked_payload(options.payload, payload)) return false;
    } else if (!check_payload_file(options.payload, payload) ||
               !record_input_file(options.payload, "the payload", &inputs)) {
        return false;
    }
    if (!check_cache_entries(plan.extraction)) return false;
    run_outputs outputs;
    if (!open_run_outputs(options, inputs, &outputs)) return false;
    pack_summary summary = {options.output, 0, entries.size(), 0, 0, options.payload, 0};
    // With --payload there are no entries, so the input bytes stay 0.
    for (const pack_entry& entry : entries) summary.input_bytes += entry.size;
    if (!build_in(options, &plan, entries, inputs, &outputs, &summary)) {
        // build_in leaves the opened outputs for this discard.
        discard_run_outputs(&outputs);
        return false;
    }
    // The time counts from the caller's start, so parsing and planning are included.
    summary.seconds = monotonic_seconds() - started;
    print_summary(summary);
    return true;
}
