/*
 * Turns the packer's argv into a pack_options value and supplies the usage text.
 * parse_pack_options first resets the options. It then sets the thread count from the online
 * processors, capped by libzstd's worker bound, and takes the toolchain prefix from
 * OMBRIX_TOOLCHAIN_PREFIX. Only after that does it walk argv, so any command-line value overrides
 * both defaults. Each dash argument is looked up in option_table by find_option; flags are handled
 * inline, and valued options go through apply_value, which validates and stores them. Bare
 * arguments become the module and then the directories. After the walk, cross-option rules refuse
 * exe-only options with --payload-only, a payload mixed with sources, and a missing module or
 * output.
 */
#include "ombrix-pack/pack_options.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <zstd.h>

#include "ombrix-pack/report.h"
#include "ombrix-pack/utf8_text.h"

#ifndef OMBRIX_PACK_VERSION
#error "the build defines OMBRIX_PACK_VERSION, the project's version"
#endif

// Returns a static string literal, so callers neither own nor free it. parse_pack_options prints
// it to stdout for --help, and the unknown-option error points users to it.
const char* pack_usage() {
    return "usage: ombrix-pack [options] -o APP.exe MODULE.dll [DIRECTORY...]\n"
           "       ombrix-pack [options] -o APP.exe --payload FILE.payload\n"
           "       ombrix-pack [options] -o APP.exe --payload-unchecked FILE.payload\n"
           "       ombrix-pack --payload-only [options] -o FILE.payload MODULE.dll [DIRECTORY...]\n"
           "       ombrix-pack --version | --help\n"
           "\n"
           "Packs MODULE.dll (a 64-bit Windows DLL exporting run_code) and every file\n"
           "below each DIRECTORY (merged at the archive root) into one compressed\n"
           "payload, and links the launcher around it into a finished GUI executable\n"
           "with version record, icon and manifest, ready to be signed.\n"
           "\n"
           "options:\n"
           "  -o, --output PATH   file to write (required); written whole or not at all,\n"
           "                      and never over one of the files read\n"
           "  --add SOURCE=DEST   also pack the file or folder SOURCE as DEST inside the\n"
           "                      archive ('/' between folders); may be repeated\n"
           "  --payload-only      write the raw payload only, no executable\n"
           "  -l, --level N       Zstandard compression level, 1..22 (default 19). The\n"
           "                      level trades packing time for size: measured on 245 MB\n"
           "                      of application files with two threads, -l 3 took 2 s\n"
           "                      and gave a payload 29% larger than -l 19, which took\n"
           "                      90 s or more; use a low level while developing and\n"
           "                      the default for releases\n"
           "  -T, --threads N     compression worker threads, at least 1\n"
           "                      (default: number of online processors); the output\n"
           "                      does not depend on it\n"
           "  --strict            refuse to pack a DLL that imports a DLL which is\n"
           "                      neither packed nor part of Windows (otherwise a warning)\n"
           "  --depfile FILE      also write FILE, a Makefile-style rule naming every\n"
           "                      file and folder read, for build tools\n"
           "  --version           show the tool's version and exit\n"
           "  -h, --help          show this text and exit\n"
           "\n"
           "executable options (not with --payload-only):\n"
           "  --payload FILE      wrap this existing payload instead of packing\n"
           "                      MODULE.dll [DIRECTORY...]; it is checked entry by entry\n"
           "  --payload-unchecked FILE  wrap FILE as it is, with no check of its contents\n"
           "                      (not even the magic), by the same recipe: for testing\n"
           "                      how the launcher handles damaged payloads; never for\n"
           "                      shipping\n"
           "  --company TEXT      CompanyName and {COMPANY} (default: the product)\n"
           "  --product TEXT      ProductName, FileDescription and {PRODUCT}\n"
           "                      (default: the internal name)\n"
           "  --app-version A.B.C.D  the application's file and product version, each\n"
           "                      part 0..65535 (default 1.0.0.0); also {VERSION},\n"
           "                      {FILE_VERSION} and {PRODUCT_VERSION}\n"
           "  --internal-name TEXT  InternalName; OriginalFilename is TEXT.exe\n"
           "                      (default: the output's file name without .exe)\n"
           "  --icon FILE.ico     the executable's icon (default: the kit's ombrix.ico)\n"
           "  --kit DIR           folder holding launcher.link (how the image is linked),\n"
           "                      the objects and archives it names, payload.s.in,\n"
           "                      launcher.rc.in, launcher.manifest and ombrix.ico\n"
           "                      (default: ../share/ombrix-onefile/kit beside this\n"
           "                      program's folder, where an install puts it)\n"
           "  --keep-work DIR     build in DIR, which must not exist, and keep it: the\n"
           "                      generated sources and objects (texts.o, ...) stay there\n"
           "  --toolchain-prefix PREFIX  link with PREFIXg++ and PREFIXwindres instead of\n"
           "                      the tools the kit names: another mingw-w64 of the same\n"
           "                      major version (e.g. x86_64-w64-mingw32-, or a path\n"
           "                      ending in it); also OMBRIX_TOOLCHAIN_PREFIX\n"
           "  --extract-to TEMPLATE  where the launcher unpacks, a path template starting\n"
           "                      with {TEMP}, {HOME}, {CACHE_DIR}, a drive or a UNC path\n"
           "                      (default {TEMP}\\onefile_{PID}_{TIME_US}_{RANDOM}, or\n"
           "                      {CACHE_DIR}\\{COMPANY}\\{PRODUCT}\\{VERSION} with --cache)\n"
           "  --cache             unpack once into a folder kept for later starts, named\n"
           "                      by the payload's content below the template's folder\n"
           "\n"
           "Texts are UTF-8 without control characters. The executable is linked by the\n"
           "cross tools the kit's launcher.link names, from PATH (for this project's\n"
           "kit: x86_64-w64-mingw32-windres and x86_64-w64-mingw32-g++-posix).\n"
           "Every DLL packed is checked for imports of DLLs that are neither packed\n"
           "(beside it or at the archive root) nor part of Windows: 'warning: ...'.\n"
           "Everything that can be checked is checked before compressing. Progress is\n"
           "shown when stderr is a terminal; otherwise one line at the end says what\n"
           "was written. On any refusal the tool prints 'error: ...' and exits with\n"
           "status 1, leaving no output file. Stopped by SIGINT, SIGTERM or SIGHUP, it\n"
           "stops the tools it started, removes its temporary files and ends by that\n"
           "signal.\n";
}

// Asks libzstd for the upper bound of its nbWorkers parameter. An error, or a bound below 1, falls
// back to 1, so --threads 1 is always accepted.
static int max_threads() {
    ZSTD_bounds bounds = ZSTD_cParam_getBounds(ZSTD_c_nbWorkers);
    if (ZSTD_isError(bounds.error) || bounds.upperBound < 1) return 1;
    return bounds.upperBound;
}

// Online processor count clamped to [1, max_threads()]. A sysconf result of -1 counts as 1, and a
// 16-processor host with a library bound of 8 gets 8.
static int default_threads() {
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    if (online < 1) online = 1;
    long most = max_threads();
    return static_cast<int>(online < most ? online : most);
}

// Accepts only a whole decimal number within [low, high].
static bool parse_bounded_int(const char* text, int low, int high, int* value) {
    // An empty string is refused here because strtol would parse nothing and leave end pointing at
    // the terminating '\0'. It would then return 0, which would pass for a number whenever 0 is in
    // range.
    if (*text == '\0') return false;
    char* end = nullptr;
    // strtol skips leading whitespace and takes a sign, so ' 5' and '+5' pass, while '5x' leaves
    // end on 'x' and fails. The range test is on the long before narrowing, so '99999999999'
    // (LONG_MAX on overflow) is refused rather than truncated.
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
    option_version,
    option_strict,
    option_add,
    option_depfile,
    option_payload,
    option_payload_unchecked,
    option_company,
    option_product,
    option_app_version,
    option_internal_name,
    option_icon,
    option_kit,
    option_keep_work,
    option_toolchain_prefix,
    option_extract_to,
    option_cache,
};

// One row of option_table. A short_name of 0 means the option has only a long form. takes_value
// decides whether the parser reads an attached or following value, or refuses one.
struct option_form {
    char short_name;
    const char* long_name;
    option_id id;
    bool takes_value;
};

// find_option searches it linearly and the first match wins; no two rows share a long name or a
// nonzero short name.
static const option_form option_table[] = {
    {'o', "output", option_output, true},
    {'l', "level", option_level, true},
    {'T', "threads", option_threads, true},
    {0, "payload-only", option_payload_only, false},
    {'h', "help", option_help, false},
    {0, "version", option_version, false},
    {0, "strict", option_strict, false},
    {0, "add", option_add, true},
    {0, "depfile", option_depfile, true},
    {0, "payload", option_payload, true},
    {0, "payload-unchecked", option_payload_unchecked, true},
    {0, "company", option_company, true},
    {0, "product", option_product, true},
    {0, "app-version", option_app_version, true},
    {0, "internal-name", option_internal_name, true},
    {0, "icon", option_icon, true},
    {0, "kit", option_kit, true},
    {0, "keep-work", option_keep_work, true},
    {0, "toolchain-prefix", option_toolchain_prefix, true},
    {0, "extract-to", option_extract_to, true},
    {0, "cache", option_cache, false},
};

// Splits "--name=value", "--name", "-xVALUE" and "-x" into the option and its
// attached value (nullptr when none is attached).
static const option_form* find_option(const char* arg, const char** attached) {
    *attached = nullptr;
    // Long form: the name ends at the first '=', so '--level=5' matches 'level' with '5' attached.
    // The length comparison keeps '--pay' and '--payloadx' from matching 'payload', so no
    // abbreviation is accepted.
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
    // Short form: only arg[1] picks the option, and anything after it is the attached value. So
    // '-l3' gives level '3', and '-hx' gives help with 'x' attached, which the caller refuses.
    // '-payload' finds no short name 'p' and returns nullptr.
    for (const option_form& form : option_table) {
        if (form.short_name != 0 && form.short_name == arg[1]) {
            if (arg[2] != '\0') *attached = arg + 2;
            return &form;
        }
    }
    return nullptr;
}

// Stores a path as given after refusing an empty one; name is used only in the message.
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

// SOURCE=DEST, split at the first '=': DEST is checked with the archive's
// name rules when the entries are collected.
static bool add_source(const char* value, pack_options* options) {
    // Splitting at the first '=' means SOURCE cannot contain '=' while DEST can: 'a=b=c' adds
    // source 'a' with destination 'b=c'.
    const char* equals = strchr(value, '=');
    if (equals == nullptr) {
        report_error("--add needs SOURCE=DEST, not '%s'", printable_path(value).c_str());
        return false;
    }
    added_source added = {std::string(value, equals), std::string(equals + 1)};
    if (added.source.empty() || added.destination.empty()) {
        report_error("--add '%s' has an empty %s", printable_path(value).c_str(),
                     added.source.empty() ? "SOURCE" : "DEST");
        return false;
    }
    options->additions.push_back(added);
    return true;
}

// Validates and stores one option's value by its id. It returns false only after reporting, and
// the caller turns that into parse_error. Flags never reach it, so the default case is hit only by
// an id with no valued handling.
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
            // The upper bound is libzstd's worker limit, not the processor count, so more threads
            // than processors are allowed.
            if (!parse_bounded_int(value, 1, max_threads(), &options->threads)) {
                report_error("--threads must be a whole number from 1 to %d, not '%s'", max_threads(), value);
                return false;
            }
            return true;
        case option_add: return add_source(value, options);
        case option_depfile: return set_path(value, "--depfile", &options->depfile);
        case option_payload:
        case option_payload_unchecked:
            // The last payload option counts, as for every other option.
            options->payload_unchecked = form.id == option_payload_unchecked;
            return set_path(value, form.id == option_payload ? "--payload" : "--payload-unchecked",
                            &options->payload);
        case option_icon: return set_path(value, "--icon", &options->icon);
        case option_kit: return set_path(value, "--kit", &options->kit);
        case option_keep_work: return set_path(value, "--keep-work", &options->keep_work);
        case option_toolchain_prefix: return set_text(value, "--toolchain-prefix", &options->toolchain_prefix);
        case option_company: return set_text(value, "--company", &options->company);
        case option_product: return set_text(value, "--product", &options->product);
        case option_internal_name: return set_text(value, "--internal-name", &options->internal_name);
        // Stored as given, with no check here, not even for emptiness.
        case option_app_version: options->app_version = value; return true;
        case option_extract_to: return set_text(value, "--extract-to", &options->extract_to);
        default:
            return false;
    }
}

// Returns at the first error, leaving options partly filled. Callers act on the outcome only, not
// on the options, unless it is parse_run.
parse_outcome parse_pack_options(int argc, char** argv, pack_options* options) {
    *options = pack_options();
    options->threads = default_threads();
    // An empty OMBRIX_TOOLCHAIN_PREFIX is stored as it is, whereas --toolchain-prefix with an
    // empty value is refused by set_text.
    if (const char* prefix = getenv("OMBRIX_TOOLCHAIN_PREFIX")) options->toolchain_prefix = prefix;
    bool module_seen = false, options_ended = false;
    const char* exe_option = nullptr;  // the first option that only an exe build reads
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // A lone '-' is not an option and falls through to the positional branch. After '--' every
        // argument is positional, so a module named '-x.dll' can be given as '-- -x.dll'.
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
                // Alone only: "--version 1.2.3.4 ..." is the application's
                // version under its old name, and must not pass for a build.
                if (form->id == option_version && (argc != 2 || attached != nullptr)) {
                    report_error("--version shows the tool's version and takes nothing else; "
                                 "give the application's version as --app-version A.B.C.D");
                    return parse_error;
                }
                if (attached != nullptr) {
                    report_error("option '--%s' takes no value", form->long_name);
                    return parse_error;
                }
                // --help and --version return at once, so later arguments are never parsed:
                // 'ombrix-pack --help --bogus' prints the usage, but '--bogus --help' fails first.
                switch (form->id) {
                    case option_help:
                        fputs(pack_usage(), stdout);
                        return parse_printed;
                    case option_version:
                        printf("ombrix-pack %s\n", OMBRIX_PACK_VERSION);
                        return parse_printed;
                    case option_strict: options->strict = true; break;
                    case option_cache:
                        options->cache = true;
                        // Only the first exe-only option is remembered, so that the --payload-only
                        // error can name it.
                        if (exe_option == nullptr) exe_option = form->long_name;
                        break;
                    // Reached only by option_payload_only, the one flag not named above.
                    default: options->payload_only = true; break;
                }
                continue;
            }
            const char* value = attached;
            // With no attached value, the next argument is taken whole even when it starts with
            // '-', so '-o -x' writes to '-x'. '--output=' gives an empty attached value, which
            // apply_value refuses.
            if (value == nullptr) {
                if (i + 1 >= argc) {
                    report_error("option '%s' needs a value", arg);
                    return parse_error;
                }
                value = argv[++i];
            }
            if (!apply_value(*form, value, options)) return parse_error;
            // Recorded only after the value is accepted, and by id order, since ids from
            // option_payload on are exe-only.
            if (form->id >= option_payload && exe_option == nullptr) exe_option = form->long_name;
            continue;
        }
        // The first positional is the module and the rest are directories, in order. Positionals
        // may appear between options.
        if (!module_seen) {
            options->module = arg;
            module_seen = true;
        } else {
            options->directories.push_back(arg);
        }
    }
    // These cross-option checks run after the whole walk, so the order of arguments does not
    // matter: '--icon x.ico --payload-only' is refused just like the reverse.
    const bool wraps_payload = !options->payload.empty();
    if (exe_option != nullptr && options->payload_only) {
        report_error("--%s is for building an exe; it cannot go with --payload-only", exe_option);
        return parse_error;
    }
    // A payload to wrap excludes every packing source. Directories always come with a module,
    // since the first positional is taken as the module, so module_seen covers both.
    if (wraps_payload && (module_seen || !options->additions.empty())) {
        report_error("give either --%s or MODULE.dll [DIRECTORY...] and --add, not both",
                     options->payload_unchecked ? "payload-unchecked" : "payload");
        return parse_error;
    }
    if (!module_seen && !wraps_payload) {
        report_error("no MODULE.dll given (see --help)");
        return parse_error;
    }
    // Checked last, so a missing module is reported before a missing output.
    if (options->output.empty()) {
        report_error("no output given: use -o PATH");
        return parse_error;
    }
    return parse_run;
}
