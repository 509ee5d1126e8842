#include "ombrix-pack/pack_options.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <zstd.h>

#include "ombrix-pack/report.h"

#ifndef OMBRIX_DEFAULT_KIT
#define OMBRIX_DEFAULT_KIT ""
#endif

const char* pack_usage() {
    return "usage: ombrix-pack [options] -o APP.exe MODULE.dll [DIRECTORY]\n"
           "       ombrix-pack [options] -o APP.exe --payload FILE.payload\n"
           "       ombrix-pack [options] -o APP.exe --payload-unchecked FILE.payload\n"
           "       ombrix-pack --payload-only [options] -o FILE.payload MODULE.dll [DIRECTORY]\n"
           "\n"
           "Packs MODULE.dll (a 64-bit Windows DLL exporting run_code) and every file\n"
           "below DIRECTORY into one compressed payload, and links the launcher around\n"
           "it into a finished GUI executable with version record, icon and manifest,\n"
           "ready to be signed.\n"
           "\n"
           "options:\n"
           "  -o, --output PATH   file to write (required); written whole or not at all\n"
           "  --payload-only      write the raw payload only, no executable\n"
           "  -l, --level N       Zstandard compression level, 1..22 (default 19)\n"
           "  -T, --threads N     compression worker threads, at least 1\n"
           "                      (default: number of online processors); the output\n"
           "                      does not depend on it\n"
           "\n"
           "executable options (not with --payload-only):\n"
           "  --payload FILE      wrap this existing payload instead of packing\n"
           "                      MODULE.dll and DIRECTORY; it is checked entry by entry\n"
           "  --payload-unchecked FILE  wrap FILE as it is, with no check of its contents\n"
           "                      (not even the magic), by the same recipe: for testing\n"
           "                      how the launcher handles damaged payloads; never for\n"
           "                      shipping\n"
           "  --company TEXT      CompanyName and {COMPANY} (default: the product)\n"
           "  --product TEXT      ProductName, FileDescription and {PRODUCT}\n"
           "                      (default: the internal name)\n"
           "  --version A.B.C.D   file and product version, each part 0..65535\n"
           "                      (default 1.0.0.0); also {VERSION}, {FILE_VERSION}\n"
           "                      and {PRODUCT_VERSION}\n"
           "  --internal-name TEXT  InternalName; OriginalFilename is TEXT.exe\n"
           "                      (default: the output's file name without .exe)\n"
           "  --icon FILE.ico     the executable's icon (default: the kit's ombrix.ico)\n"
           "  --kit DIR           folder holding launcher.link (how the image is linked),\n"
           "                      the objects and archives it names, payload.s.in,\n"
           "                      launcher.rc.in, launcher.manifest and ombrix.ico\n"
           "                      (default: " OMBRIX_DEFAULT_KIT ")\n"
           "  --keep-work DIR     build in DIR, which must not exist, and keep it: the\n"
           "                      generated sources and objects (texts.o, ...) stay there\n"
           "  --extract-to TEMPLATE  where the launcher unpacks, a path template starting\n"
           "                      with {TEMP}, {HOME}, {CACHE_DIR}, a drive or a UNC path\n"
           "                      (default {TEMP}\\onefile_{PID}_{TIME_US}_{RANDOM}, or\n"
           "                      {CACHE_DIR}\\{COMPANY}\\{PRODUCT}\\{VERSION} with --cache)\n"
           "  --cache             unpack once into a folder kept for later starts, named\n"
           "                      by the payload's content below the template's folder\n"
           "  --help              show this text and exit\n"
           "\n"
           "Texts are UTF-8 without control characters. The executable is linked by the\n"
           "cross tools the kit's launcher.link names, from PATH (for this project's\n"
           "kit: x86_64-w64-mingw32-windres and x86_64-w64-mingw32-g++-posix).\n"
           "Progress is shown when stderr is a terminal. On any refusal the tool prints\n"
           "'error: ...' and exits with status 1, leaving no output file.\n";
}

static int max_threads() {
    ZSTD_bounds bounds = ZSTD_cParam_getBounds(ZSTD_c_nbWorkers);
    if (ZSTD_isError(bounds.error) || bounds.upperBound < 1) return 1;
    return bounds.upperBound;
}

static int default_threads() {
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    if (online < 1) online = 1;
    long most = max_threads();
    return static_cast<int>(online < most ? online : most);
}

// Accepts only a whole decimal number within [low, high].
static bool parse_bounded_int(const char* text, int low, int high, int* value) {
    if (*text == '\0') return false;
    char* end = nullptr;
    long parsed = strtol(text, &end, 10);
    if (*end != '\0' || parsed < low || parsed > high) return false;
    *value = static_cast<int>(parsed);
    return true;
}

// Options from option_payload on are read only when building an exe.
enum option_id {
    option_output,
    option_level,
    option_threads,
    option_payload_only,
    option_help,
    option_payload,
    option_payload_unchecked,
    option_company,
    option_product,
    option_version,
    option_internal_name,
    option_icon,
    option_kit,
    option_keep_work,
    option_extract_to,
    option_cache,
};

struct option_form {
    char short_name;
    const char* long_name;
    option_id id;
    bool takes_value;
};

static const option_form option_table[] = {
    {'o', "output", option_output, true},
    {'l', "level", option_level, true},
    {'T', "threads", option_threads, true},
    {0, "payload-only", option_payload_only, false},
    {0, "help", option_help, false},
    {0, "payload", option_payload, true},
    {0, "payload-unchecked", option_payload_unchecked, true},
    {0, "company", option_company, true},
    {0, "product", option_product, true},
    {0, "version", option_version, true},
    {0, "internal-name", option_internal_name, true},
    {0, "icon", option_icon, true},
    {0, "kit", option_kit, true},
    {0, "keep-work", option_keep_work, true},
    {0, "extract-to", option_extract_to, true},
    {0, "cache", option_cache, false},
};

// Splits "--name=value", "--name", "-xVALUE" and "-x" into the option and its
// attached value (nullptr when none is attached).
static const option_form* find_option(const char* arg, const char** attached) {
    *attached = nullptr;
    if (arg[1] == '-') {
        const char* name = arg + 2;
        const char* equals = strchr(name, '=');
        size_t length = equals ? static_cast<size_t>(equals - name) : strlen(name);
        for (const option_form& form : option_table) {
            if (strlen(form.long_name) == length && strncmp(form.long_name, name, length) == 0) {
                if (equals) *attached = equals + 1;
                return &form;
            }
        }
        return nullptr;
    }
    for (const option_form& form : option_table) {
        if (form.short_name != 0 && form.short_name == arg[1]) {
            if (arg[2] != '\0') *attached = arg + 2;
            return &form;
        }
    }
    return nullptr;
}

static bool set_path(const char* value, const char* name, std::string* path) {
    if (*value == '\0') {
        report_error("%s needs a non-empty path", name);
        return false;
    }
    *path = value;
    return true;
}

// An empty text would mean "the default" further on; refuse it here instead.
static bool set_text(const char* value, const char* name, std::string* text) {
    if (*value == '\0') {
        report_error("%s needs a non-empty text", name);
        return false;
    }
    *text = value;
    return true;
}

static bool apply_value(const option_form& form, const char* value, pack_options* options) {
    switch (form.id) {
        case option_output:
            if (*value == '\0') {
                report_error("--output needs a non-empty path");
                return false;
            }
            options->output = value;
            return true;
        case option_level:
            if (!parse_bounded_int(value, 1, 22, &options->level)) {
                report_error("--level must be a whole number from 1 to 22, not '%s'", value);
                return false;
            }
            return true;
        case option_threads:
            if (!parse_bounded_int(value, 1, max_threads(), &options->threads)) {
                report_error("--threads must be a whole number from 1 to %d, not '%s'", max_threads(), value);
                return false;
            }
            return true;
        case option_payload:
        case option_payload_unchecked:
            // The last payload option counts, as for every other option.
            options->payload_unchecked = form.id == option_payload_unchecked;
            return set_path(value, form.id == option_payload ? "--payload" : "--payload-unchecked",
                            &options->payload);
        case option_icon: return set_path(value, "--icon", &options->icon);
        case option_kit: return set_path(value, "--kit", &options->kit);
        case option_keep_work: return set_path(value, "--keep-work", &options->keep_work);
        case option_company: return set_text(value, "--company", &options->company);
        case option_product: return set_text(value, "--product", &options->product);
        case option_internal_name: return set_text(value, "--internal-name", &options->internal_name);
        case option_extract_to: return set_text(value, "--extract-to", &options->extract_to);
        case option_version: options->version = value; return true;
        default:
            return false;
    }
}

parse_outcome parse_pack_options(int argc, char** argv, pack_options* options) {
    *options = pack_options();
    options->threads = default_threads();
    bool module_seen = false, directory_seen = false, options_ended = false;
    const char* exe_option = nullptr;  // the first option that only an exe build reads
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!options_ended && arg[0] == '-' && arg[1] != '\0') {
            if (strcmp(arg, "--") == 0) {
                options_ended = true;
                continue;
            }
            const char* attached = nullptr;
            const option_form* form = find_option(arg, &attached);
            if (form == nullptr) {
                report_error("unknown option '%s' (see --help)", arg);
                return parse_error;
            }
            if (!form->takes_value) {
                if (attached != nullptr) {
                    report_error("option '--%s' takes no value", form->long_name);
                    return parse_error;
                }
                if (form->id == option_help) {
                    fputs(pack_usage(), stdout);
                    return parse_help;
                }
                if (form->id == option_cache) {
                    options->cache = true;
                    if (exe_option == nullptr) exe_option = form->long_name;
                    continue;
                }
                options->payload_only = true;
                continue;
            }
            const char* value = attached;
            if (value == nullptr) {
                if (i + 1 >= argc) {
                    report_error("option '%s' needs a value", arg);
                    return parse_error;
                }
                value = argv[++i];
            }
            if (!apply_value(*form, value, options)) return parse_error;
            if (form->id >= option_payload && exe_option == nullptr) exe_option = form->long_name;
            continue;
        }
        if (!module_seen) {
            options->module = arg;
            module_seen = true;
        } else if (!directory_seen) {
            options->directory = arg;
            options->has_directory = true;
            directory_seen = true;
        } else {
            report_error("unexpected argument '%s': give one MODULE.dll and at most one DIRECTORY", arg);
            return parse_error;
        }
    }
    const bool wraps_payload = !options->payload.empty();
    if (exe_option != nullptr && options->payload_only) {
        report_error("--%s is for building an exe; it cannot go with --payload-only", exe_option);
        return parse_error;
    }
    if (wraps_payload && module_seen) {
        report_error("give either --%s or MODULE.dll [DIRECTORY], not both",
                     options->payload_unchecked ? "payload-unchecked" : "payload");
        return parse_error;
    }
    if (!module_seen && !wraps_payload) {
        report_error("no MODULE.dll given (see --help)");
        return parse_error;
    }
    if (options->output.empty()) {
        report_error("no output given: use -o PATH");
        return parse_error;
    }
    return parse_run;
}
