/*
 * Holds the packer's one table of options and the usage texts, which both --help and the manual
 * page (man_page.cpp) are built from. Each row carries the short and long name, the value's name
 * or nullptr, its scope, its action, an upper-case tag, the help text and a setter. A setter
 * checks its value, stores it in pack_options and returns false after reporting an error. Rows
 * with a help or version action have no setter, because the parser acts on them by their action.
 * pack_usage lays out the forms, the description, each scope's rows and the notes. The help column
 * is fixed, and the platform macros choose the wording of the notes.
 */
#include "ombrix-pack/cli/option_table.h"

#include <stdlib.h>
#include <string.h>

#include <zstd.h>

#include "ombrix-pack/common/utf8_text.h"
#include "ombrix-pack/host/report.h"
#include "ombrix-pack/image/image_texts.h"

namespace {

// The same bound that the parser's default is capped by, so the default thread count is never one
// that --threads itself would refuse.
int max_threads() {
    ZSTD_bounds bounds = ZSTD_cParam_getBounds(ZSTD_c_nbWorkers);
    if (ZSTD_isError(bounds.error) || bounds.upperBound < 1) return 1;
    return bounds.upperBound;
}

// Accepts only a whole decimal number within [low, high].
bool parse_bounded_int(const char* text, int low, int high, int* value) {
    // strtol saturates on overflow, so "99999999999999999999" becomes LONG_MAX and fails the range
    // check rather than wrapping.
    if (*text == '\0') return false;
    char* end = nullptr;
    long parsed = strtol(text, &end, 10);
    if (*end != '\0' || parsed < low || parsed > high) return false;
    *value = static_cast<int>(parsed);
    return true;
}

// The option's name is passed in only for the message. Any non-empty value is stored as it is, and
// whether the path exists is checked later.
bool set_path(const char* value, const char* option, std::string* path) {
    if (*value == '\0') {
        report_error("%s needs a non-empty path", option);
        return false;
    }
    *path = value;
    return true;
}

// An empty text would mean "the default" further on; refuse it here instead.
bool set_text(const char* value, const char* option, std::string* text) {
    if (*value == '\0') {
        report_error("%s needs a non-empty text", option);
        return false;
    }
    *text = value;
    return true;
}

bool set_output(const char* value, pack_options* o) { return set_path(value, "--output", &o->outputs.output); }

// The range 1..22 is the one payload_settings.level documents for the compressor.
bool set_level(const char* value, pack_options* o) {
    if (parse_bounded_int(value, 1, 22, &o->compression.level)) return true;
    report_error("--level must be a whole number from 1 to 22, not '%s'", printable_path(value).c_str());
    return false;
}

// The upper bound is libzstd's worker limit, which is also shown in the message. A value that is
// accepted here can still be lowered to what fits the memory budget when the payload is written.
bool set_threads(const char* value, pack_options* o) {
    if (parse_bounded_int(value, 1, max_threads(), &o->compression.threads)) return true;
    report_error("--threads must be a whole number from 1 to %d, not '%s'", max_threads(),
                 printable_path(value).c_str());
    return false;
}

// SOURCE=DEST, split at the first '=': DEST is checked with the archive's
// name rules when the entries are collected.
bool set_addition(const char* value, pack_options* o) {
    // Split at the first '=', so "a=b=c" packs "a" as "b=c". "=x" is refused for its empty SOURCE
    // and "x=" for its empty DEST.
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
    o->sources.additions.push_back(added);
    return true;
}

// The flag setters ignore their value, since these rows have no value name. Each returns the
// assigned true, so it can never fail.
bool set_payload_only(const char*, pack_options* o) { return o->payload_only = true; }
bool set_strict(const char*, pack_options* o) { return o->sources.strict = true; }
bool set_depfile(const char* value, pack_options* o) { return set_path(value, "--depfile", &o->outputs.depfile); }
bool set_payload(const char* value, pack_options* o) { return set_path(value, "--payload", &o->exe.payload); }
bool set_company(const char* value, pack_options* o) { return set_text(value, "--company", &o->exe.company); }
bool set_product(const char* value, pack_options* o) { return set_text(value, "--product", &o->exe.product); }

// Checked as a version when the exe is planned, so its message can say
// what a version looks like.
bool set_app_version(const char* value, pack_options* o) {
    if (*value == '\0') {
        report_error("--app-version must be %s, not ''", image_version_form);
        return false;
    }
    o->exe.app_version = value;
    return true;
}

bool set_internal_name(const char* value, pack_options* o) {
    return set_text(value, "--internal-name", &o->exe.internal_name);
}

bool set_icon(const char* value, pack_options* o) { return set_path(value, "--icon", &o->exe.icon); }
bool set_manifest(const char* value, pack_options* o) { return set_path(value, "--manifest", &o->exe.manifest); }
bool set_splash(const char* value, pack_options* o) { return set_path(value, "--splash", &o->exe.splash); }
bool set_kit(const char* value, pack_options* o) { return set_path(value, "--kit", &o->sources.kit); }
bool set_extract_to(const char* value, pack_options* o) { return set_text(value, "--extract-to", &o->exe.extract_to); }
bool set_cache(const char*, pack_options* o) { return o->exe.cache = true; }
bool set_allow_shared_root(const char*, pack_options* o) { return o->exe.allow_shared_root = true; }

// Only the kind is set here; check_combination refuses this together with --splash.
bool set_console(const char*, pack_options* o) {
    o->exe.kind = launcher_console;
    return true;
}

// The kit's default place as this system writes it (install_layout.h).
#ifdef _WIN32
#define OMBRIX_KIT_BESIDE_PROGRAM "..\\share\\ombrix-onefile\\kit"
#else
// Spliced into the --kit help by string literal concatenation, so the help shows this platform's
// separators.
#define OMBRIX_KIT_BESIDE_PROGRAM "../share/ombrix-onefile/kit"
#endif

// The row order is the order of each scope's section in --help and in the manual page. Only
// output, level, threads and help have a short name.
const option_row rows[] = {
    {'o', "output", "PATH", scope_any, action_set, "OUTPUT",
     "file to write (required); written whole or not at all,\n"
     "and never over one of the files read",
     set_output},
    {0, "add", "SOURCE=DEST", scope_any, action_set, "ADD",
     "also pack the file or folder SOURCE as DEST inside the\n"
     "archive ('/' between folders); may be repeated",
     set_addition},
    {0, "payload-only", nullptr, scope_any, action_set, nullptr, "write the raw payload only, no executable",
     set_payload_only},
    {'l', "level", "N", scope_any, action_set, "LEVEL",
     "Zstandard compression level, 1..22 (default 19). The\n"
     "level trades packing time for size: measured on 245 MB\n"
     "of application files with two threads, -l 3 took 2 s\n"
     "and gave a payload 29% larger than -l 19, which took\n"
     "about 90 s; use a low level while developing and\n"
     "the default for releases",
     set_level},
    {'T', "threads", "N", scope_any, action_set, nullptr,
     "compression worker threads, at least 1 (default:\n"
     "number of online processors), at most as many as fit\n"
     "the packer's memory, under 1 GiB, at the level; the\n"
     "output does not depend on it",
     set_threads},
    {0, "strict", nullptr, scope_any, action_set, "STRICT",
     "refuse to pack a DLL that imports a DLL which is\n"
     "neither packed nor part of Windows (otherwise a warning)",
     set_strict},
    {0, "depfile", "FILE", scope_any, action_set, nullptr,
     "also write FILE, a Makefile-style rule naming every\n"
     "file and folder read, for build tools",
     set_depfile},
    {0, "payload", "FILE", scope_exe, action_set, nullptr,
     "wrap this existing payload instead of packing\n"
     "PROGRAM.exe or MODULE.dll [DIRECTORY...]; it is checked\n"
     "entry by entry",
     set_payload},
    {0, "company", "TEXT", scope_exe, action_set, "COMPANY",
     "CompanyName and {COMPANY} (default: the program's, or\n"
     "the product)",
     set_company},
    {0, "product", "TEXT", scope_exe, action_set, "PRODUCT",
     "ProductName, FileDescription and {PRODUCT}\n"
     "(default: the program's, or the internal name)",
     set_product},
    {0, "app-version", "A.B.C.D", scope_exe, action_set, "VERSION",
     "the application's file and product version, each\n"
     "part 0..65535 (default: the program's, or 1.0.0.0);\n"
     "also {VERSION}, {FILE_VERSION} and {PRODUCT_VERSION}",
     set_app_version},
    {0, "internal-name", "TEXT", scope_exe, action_set, "INTERNAL_NAME",
     "InternalName; OriginalFilename is TEXT.exe (default:\n"
     "the program's, or the output's file name without .exe)",
     set_internal_name},
    {0, "icon", "FILE.ico", scope_exe, action_set, "ICON",
     "the executable's icon (default: the program's, or the\n"
     "kit's ombrix.ico)",
     set_icon},
    {0, "manifest", "FILE", scope_exe, action_set, "MANIFEST",
     "the application's own manifest, UTF-8 XML with an\n"
     "<assembly> root, in place of the program's or the kit's\n"
     "launcher.manifest (DPI awareness, elevation, supported\n"
     "OS; longPathAware lifts the 260-character limit of the\n"
     "application's own paths only where the system's\n"
     "long-path setting is on)",
     set_manifest},
    {0, "splash", "IMAGE.png", scope_exe, action_set, "SPLASH",
     "a picture shown, centred and on top, while the launcher\n"
     "unpacks, with a progress bar along its bottom edge;\n"
     "a PNG (with alpha or opaque) of at most 1920x1080",
     set_splash},
    {0, "extract-to", "TEMPLATE", scope_exe, action_set, "EXTRACT_TO",
     "where the launcher unpacks, a path template starting\n"
     "with {TEMP}, {HOME} or {CACHE_DIR}\n"
     "(default {TEMP}\\onefile_{PID}_{TIME_US}_{RANDOM}, or\n"
     "{CACHE_DIR}\\{COMPANY}\\{PRODUCT}\\{VERSION} with --cache)",
     set_extract_to},
    {0, "allow-shared-root", nullptr, scope_exe, action_set, "ALLOW_SHARED_ROOT",
     "let --extract-to start with a drive or a UNC path,\n"
     "where other users of the machine may be able to put\n"
     "files the launcher then runs (see the packaging guide)",
     set_allow_shared_root},
    {0, "cache", nullptr, scope_exe, action_set, "CACHE",
     "unpack once into a folder kept for later starts, named\n"
     "by the payload's content below the template's folder",
     set_cache},
    {0, "console", nullptr, scope_exe, action_set, "CONSOLE",
     "a console program: a shell waits for it and the\n"
     "application shares its console (default: as the\n"
     "program is, or a GUI one, for a windowed application)",
     set_console},
    {0, "kit", "DIR", scope_any, action_set, nullptr,
     "folder holding the launcher's stub images (gui.stub,\n"
     "console.stub, splash.stub), the runner a program is\n"
     "packed with (ombrix-runner.dll), launcher.manifest and\n"
     "ombrix.ico (default: " OMBRIX_KIT_BESIDE_PROGRAM "\n"
     "beside this program's folder, where an install and the\n"
     "build tree put it)",
     set_kit},
    {0, "version", nullptr, scope_any, action_version, nullptr, "show the tool's version and exit", nullptr},
    {'h', "help", nullptr, scope_any, action_help, nullptr, "show this text and exit", nullptr},
};

// Where the help text starts: after the widest form that still leaves it
// room on the same line.
const size_t help_column = 22;

// The option form starts at column 2 and is padded to column 22 when two spaces still fit after
// it, otherwise it is followed by two spaces. "  -o, --output PATH" is 19 characters, so it gets 3
// spaces. "  --app-version A.B.C.D" is 23, so its help starts at column 25 on the first line only.
// Each '\n' in the help starts a new line indented to column 22.
void append_row_help(std::string* out, const option_row& row) {
    std::string line = "  " + option_form(row);
    line += line.size() + 2 <= help_column ? std::string(help_column - line.size(), ' ') : "  ";
    for (const char* c = row.help; *c != '\0'; ++c) {
        if (*c == '\n') {
            *out += line + "\n";
            line.assign(help_column, ' ');
        } else {
            line += *c;
        }
    }
    *out += line + "\n";
}

}  // namespace

// The count comes from the array's size, so a row added above is picked up by the parser, the help
// and the manual page alike.
option_rows pack_option_table() { return {rows, sizeof rows / sizeof rows[0]}; }

// Builds "-l, --level N" for a row with a short name and a value, and just "--cache" for a flag
// without either.
std::string option_form(const option_row& row) {
    std::string form;
    if (row.short_name != 0) form = std::string("-") + row.short_name + ", ";
    form += std::string("--") + row.long_name;
    if (row.value_name != nullptr) form += std::string(" ") + row.value_name;
    return form;
}

// The first form is printed after "usage: ", and the rest are indented by seven spaces, the same
// width, so that all of them line up.
const char* const usage_forms[] = {
    "[options] -o APP.exe PROGRAM.exe [DIRECTORY...]",
    "[options] -o APP.exe MODULE.dll [DIRECTORY...]",
    "[options] -o APP.exe --payload FILE.payload",
    "--payload-only [options] -o FILE.payload PROGRAM.exe|MODULE.dll [DIRECTORY...]",
    "--version | --help",
};

const char usage_description[] =
    "Packs PROGRAM.exe (an ordinary Windows program, as it is) or MODULE.dll (a\n"
    "64-bit Windows DLL exporting run_code) and every file below each\n"
    "DIRECTORY (merged at the archive root) into one compressed payload, and\n"
    "writes it into the kit's launcher image: a finished executable with\n"
    "version record, icon and manifest, ready to be signed.\n"
    "A program is packed beside the directories' files, with the kit's runner\n"
    "(ombrix-runner.dll), which starts it from the unpacked folder; the\n"
    "executable takes the program's subsystem (a console program gives a\n"
    "console executable), icon, version record and manifest, each unless its\n"
    "option is given. A module gives a GUI (or, with --console, console)\n"
    "executable with the kit's icon and manifest.\n";

// What the notes say of the system the packer runs on: how its arguments
// arrive and what stops it. The manual page is written on Linux, so it
// keeps the Linux wording; ombrix-pack.exe's --help speaks of Windows.
#ifdef _WIN32
#define OMBRIX_TEXTS_NOTE                                                    \
    "Texts and paths are Unicode, as the command line gives them, without\n" \
    "control characters.\n"
#define OMBRIX_STOP_NOTE                                                     \
    "Stopped by Ctrl+C, Ctrl+Break or the closing of its console window, it\n" \
    "removes its temporary files and ends with status 0xC000013A.\n"
#else
#define OMBRIX_TEXTS_NOTE "Texts are UTF-8 without control characters.\n"
#define OMBRIX_STOP_NOTE                                                    \
    "Stopped by SIGINT, SIGTERM or SIGHUP, it removes its temporary files\n" \
    "and ends by that signal.\n"
#endif

// The two platform macros open and close the notes, so the Linux manual page and the Windows
// --help differ only in these sentences.
const char usage_notes[] =
    OMBRIX_TEXTS_NOTE
    "No compiler or linker runs: the executable is written from the kit's\n"
    "stub image. Every DLL packed, and the program, is checked for imports of\n"
    "DLLs that are neither packed (beside it or at the archive root) nor part\n"
    "of Windows: 'warning: ...'. A file reached twice under one name (a\n"
    "module in a DIRECTORY also packed) is packed once.\n"
    "Everything that can be checked is checked before compressing. On a\n"
    "terminal a progress line shows the rate and the time left; every run\n"
    "ends with one line that says what was written. On any refusal the tool\n"
    "prints 'error: ...' and exits with status 1, leaving no output file.\n"
    OMBRIX_STOP_NOTE;

// The count is taken from the forms array's size, and the texts are static, so the pointers stay
// valid for the whole run.
usage_texts pack_usage_texts() {
    return {usage_forms, sizeof usage_forms / sizeof usage_forms[0], usage_description, usage_notes};
}

// Any scope other than scope_any gets the executable heading. The manual page upper-cases these
// words for its section names.
const char* scope_heading(option_scope scope) {
    return scope == scope_any ? "options" : "executable options (not with --payload-only)";
}

// Walks rows directly rather than through pack_option_table, but in the same order and with the
// same two scopes, the general options before the executable ones, that the manual page uses.
std::string pack_usage() {
    const usage_texts texts = pack_usage_texts();
    std::string out;
    for (size_t i = 0; i < texts.form_count; ++i)
        out += std::string(i == 0 ? "usage: " : "       ") + "ombrix-pack " + texts.forms[i] + "\n";
    out += std::string("\n") + texts.description;
    for (option_scope scope : {scope_any, scope_exe}) {
        out += std::string("\n") + scope_heading(scope) + ":\n";
        for (const option_row& row : rows)
            if (row.scope == scope) append_row_help(&out, row);
    }
    return out + "\n" + texts.notes;
}
