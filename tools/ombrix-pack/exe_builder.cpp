#include "ombrix-pack/exe_builder.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "ombrix-pack/collect_entries.h"
#include "ombrix-pack/icon_check.h"
#include "ombrix-pack/image_texts.h"
#include "ombrix-pack/missing_dlls.h"
#include "ombrix-pack/output_file.h"
#include "ombrix-pack/pack_inputs.h"
#include "ombrix-pack/payload_check.h"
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

#ifndef OMBRIX_DEFAULT_KIT
#define OMBRIX_DEFAULT_KIT ""
#endif

namespace {

// The cross tools, looked up in PATH: the posix-threads driver is the one
// the kit's archives were compiled with.
const char windres_program[] = "x86_64-w64-mingw32-windres";
const char driver_program[] = "x86_64-w64-mingw32-g++-posix";

// What the launcher image needs from the linker: GUI, Vista-level headers,
// every mitigation, a small stack and heap, no debug data and no timestamp
// so the same inputs give the same bytes, and sections aligned in the file
// as in memory so that the image (payload included) can be mapped rather
// than read in whole at every start.
const char* const link_flags[] = {
    "-s", "-municode", "-mwindows", "-static",
    "-Wl,--major-os-version,6,--minor-os-version,0",
    "-Wl,--major-subsystem-version,6,--minor-subsystem-version,0",
    "-Wl,--high-entropy-va,--dynamicbase,--nxcompat,--tsaware",
    "-Xlinker", "--stack", "-Xlinker", "1048576,4096",
    "-Xlinker", "--heap", "-Xlinker", "1048576",
    "-Wl,--no-insert-timestamp",
    "-Wl,--file-alignment,4096",
};

const char* const kit_files[] = {"libombrix_launcher.a", "libzstd_decoder.a", "launcher_main.o", "launcher.rc.in", "launcher.manifest",
                                 "ombrix.ico"};

struct exe_plan {
    std::string kit;
    std::string icon_path;
    std::string icon_bytes;
    std::string rc;        // the kit's launcher.rc.in filled in
    std::string manifest;  // the kit's launcher.manifest
    image_texts texts;
};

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
    FILE* file = fopen(path.c_str(), "wbx");
    bool ok = file != nullptr && fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file != nullptr && fclose(file) != 0) ok = false;
    if (!ok) report_error("cannot write %s: %s", printable_path(path).c_str(), strerror(errno));
    return ok;
}

std::string absolute_path(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char here[4096];
    if (getcwd(here, sizeof here) == nullptr) return path;
    return std::string(here) + "/" + path;
}

std::string default_internal_name(const std::string& output) {
    const size_t slash = output.rfind('/');
    std::string name = slash == std::string::npos ? output : output.substr(slash + 1);
    if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".exe") == 0) name.resize(name.size() - 4);
    return name;
}

bool check_text_option(const char* option, const std::string& text) {
    std::string why;
    if (check_image_text(text, &why)) return true;
    report_error("%s cannot be used: %s", option, why.c_str());
    return false;
}

// Every kit file is there and readable, recorded as an input, and the
// resource template is filled in now: a kit that cannot serve is found
// before anything is compressed.
bool plan_kit(const pack_options& options, exe_plan* plan, pack_inputs* inputs) {
    plan->kit = options.kit.empty() ? std::string(OMBRIX_DEFAULT_KIT) : options.kit;
    if (plan->kit.empty()) {
        report_error("no kit folder: pass --kit DIR");
        return false;
    }
    for (const char* name : kit_files) {
        struct stat info;
        const std::string path = plan->kit + "/" + name;
        if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            report_error("the kit %s has no %s (build the Windows side, or pass --kit DIR)",
                         printable_path(plan->kit).c_str(), name);
            return false;
        }
        if (!record_input_file(path, "the kit file", inputs)) return false;
    }
    plan->kit = absolute_path(plan->kit);
    std::string rc_template, why;
    if (!read_file(plan->kit + "/launcher.rc.in", &rc_template, &why) ||
        !read_file(plan->kit + "/launcher.manifest", &plan->manifest, &why)) {
        report_error("cannot read the kit %s: %s", printable_path(plan->kit).c_str(), why.c_str());
        return false;
    }
    if (!fill_rc_template(rc_template, plan->texts, "icon.ico", "launcher.manifest", &plan->rc, &why)) {
        report_error("the kit's launcher.rc.in cannot be filled in: %s", why.c_str());
        return false;
    }
    return true;
}

// The cross tools are run only after compressing; a missing one is found
// before.
bool check_cross_tools() {
    for (const char* program : {windres_program, driver_program}) {
        if (!tool_in_path(program)) {
            report_error("cannot find %s in PATH: building an executable needs the mingw-w64 cross tools "
                         "(or use --payload-only)",
                         program);
            return false;
        }
    }
    return true;
}

// Every cheap check, before any compression: texts, version, kit, icon,
// cross tools.
bool plan_exe(const pack_options& options, exe_plan* plan, pack_inputs* inputs) {
    image_texts& texts = plan->texts;
    if (!parse_image_version(options.app_version, &texts.version)) {
        report_error("--app-version must be four numbers of 0..65535 joined by dots, like 1.2.3.4, not '%s'",
                     printable_path(options.app_version).c_str());
        return false;
    }
    texts.internal_name = options.internal_name.empty() ? default_internal_name(options.output) : options.internal_name;
    texts.product = options.product.empty() ? texts.internal_name : options.product;
    texts.company = options.company.empty() ? texts.product : options.company;
    if (!check_text_option("--internal-name", texts.internal_name) || !check_text_option("--product", texts.product) ||
        !check_text_option("--company", texts.company))
        return false;
    if (!plan_kit(options, plan, inputs)) return false;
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
    return check_cross_tools();
}

bool check_module_machine(const std::string& module) {
    uint16_t machine = 0;
    std::string why;
    if (check_pe_module_file(module.c_str(), &why) != pe_ok) return true;  // collect_entries reports it
    if (!read_pe_machine_file(module.c_str(), &machine, &why)) {
        report_error("%s cannot be packed: %s", printable_path(module).c_str(), why.c_str());
        return false;
    }
    if (machine != pe_machine_x86_64) {
        report_error("%s is not an x86-64 DLL (machine 0x%04x); the 64-bit launcher cannot load it",
                     printable_path(module).c_str(), machine);
        return false;
    }
    return true;
}

bool pack_into(const pack_options& options, const std::vector<pack_entry>& entries, const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        report_error("cannot create %s: %s", printable_path(path).c_str(), strerror(errno));
        return false;
    }
    uint64_t total = 0;
    for (const pack_entry& entry : entries) total += entry.size;
    progress_start(total);
    bool ok = write_payload(fd, entries, {options.level, options.threads});
    if (close(fd) != 0 && ok) {
        report_error("cannot write %s: %s", printable_path(path).c_str(), strerror(errno));
        ok = false;
    }
    if (ok) progress_end();
    return ok;
}

// The payload as work/payload.bin: packed there, or a link to the checked
// payload the user gave.
bool place_payload(const pack_options& options, const std::vector<pack_entry>& entries, const std::string& work) {
    const std::string path = work + "/payload.bin";
    if (options.payload.empty()) return pack_into(options, entries, path);
    if (symlink(absolute_path(options.payload).c_str(), path.c_str()) != 0) {
        report_error("cannot link the payload into %s: %s", printable_path(work).c_str(), strerror(errno));
        return false;
    }
    return true;
}

bool write_sources(const exe_plan& plan, const std::string& work) {
    return write_new_file(work + "/payload.s", payload_assembly("payload.bin")) &&
           write_new_file(work + "/texts.s", texts_assembly(plan.texts)) &&
           write_new_file(work + "/launcher.rc", plan.rc) && write_new_file(work + "/icon.ico", plan.icon_bytes) &&
           write_new_file(work + "/launcher.manifest", plan.manifest);
}

bool compile_and_link(const exe_plan& plan, const std::string& work, const std::string& image_path) {
    const std::string log = work + "/tool.log";
    if (!run_tool({driver_program, "-c", "payload.s", "-o", "payload.o"}, work, log, "assembling the payload") ||
        !run_tool({driver_program, "-c", "texts.s", "-o", "texts.o"}, work, log, "assembling the texts") ||
        !run_tool({windres_program, "--preprocessor-arg=-Wno-trigraphs", "-O", "coff", "-i", "launcher.rc", "-o",
                   "resources.o"},
                  work, log, "windres"))
        return false;
    std::vector<std::string> link = {driver_program};
    for (const char* flag : link_flags) link.push_back(flag);
    for (const char* object : {"payload.o", "texts.o", "resources.o"}) link.push_back(object);
    link.push_back(plan.kit + "/launcher_main.o");
    link.push_back(plan.kit + "/libombrix_launcher.a");
    link.push_back(plan.kit + "/libzstd_decoder.a");
    for (const char* library : {"-lshell32", "-lkernel32"}) link.push_back(library);
    link.push_back("-o");
    link.push_back(image_path);
    return run_tool(link, work, log, "linking the executable");
}

// The linker writes over the temporary output by name; it is then reopened
// so that it can be flushed and renamed into place.
bool link_into_output(const exe_plan& plan, const std::string& work, output_file* out) {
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
    return stat(path.c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
}

// Needs every input recorded and the outputs open. Packs, links and
// commits the outputs in a work folder that is then removed (unless kept);
// fills in the sizes of the summary. On failure the outputs are left for
// the caller to discard.
bool build_in(const pack_options& options, const exe_plan& plan, const std::vector<pack_entry>& entries,
              const pack_inputs& inputs, run_outputs* outputs, pack_summary* summary) {
    std::string work;
    if (!make_work_dir(options.keep_work, &work)) return false;
    bool ok = place_payload(options, entries, work) && write_sources(plan, work) &&
              link_into_output(plan, work, &outputs->output);
    if (ok) {
        struct stat info;
        summary->output_size = fstat(outputs->output.fd, &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
        summary->payload_size = file_size(work + "/payload.bin");
        ok = commit_run_outputs(options, inputs, outputs);
    }
    if (options.keep_work.empty()) remove_work_dir(work);
    return ok;
}

}  // namespace

bool build_exe(const pack_options& options, double started) {
    exe_plan plan;
    pack_inputs inputs;
    if (!plan_exe(options, &plan, &inputs)) return false;
    std::vector<pack_entry> entries;
    if (options.payload.empty()) {
        if (!check_module_machine(options.module) || !collect_entries(options, &entries, &inputs) ||
            !check_imported_dlls(entries, options.strict))
            return false;
    } else if (!check_payload_file(options.payload) || !record_input_file(options.payload, "the payload", &inputs)) {
        return false;
    }
    run_outputs outputs;
    if (!open_run_outputs(options, inputs, &outputs)) return false;
    pack_summary summary = {options.output, 0, entries.size(), 0, 0, options.payload, 0};
    for (const pack_entry& entry : entries) summary.input_bytes += entry.size;
    if (!build_in(options, plan, entries, inputs, &outputs, &summary)) {
        discard_run_outputs(&outputs);
        return false;
    }
    summary.seconds = monotonic_seconds() - started;
    print_summary(summary);
    return true;
}
