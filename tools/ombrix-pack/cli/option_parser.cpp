/*
 * Turns the packer's argv into pack_options through the shared option table, then judges the whole
 * command line at once. parse_pack_options clears the options and sets the thread default first,
 * so that a later -T overrides it. It then walks the arguments in order. Positionals fill the
 * module and then the directories. Each option is looked up with find_option, its value is taken
 * attached or from the next argument, and it is handed to its row's setter. check_combination runs
 * only after every argument was accepted. It sees the module flag and the first exe-only option
 * seen, which the loop carries as local state.
 */
#include "ombrix-pack/cli/option_parser.h"

#include <stdio.h>
#include <string.h>

#include <zstd.h>

#include "ombrix-pack/cli/option_table.h"
#include "ombrix-pack/common/utf8_text.h"
#include "ombrix-pack/host/host_system.h"
#include "ombrix-pack/host/report.h"

#ifndef OMBRIX_PACK_VERSION
#error "the build defines OMBRIX_PACK_VERSION, the project's version"
#endif

namespace {

// The lesser of the online processor count and libzstd's upper bound for the worker count, where a
// bound that errs or is below 1 counts as 1. For example, 16 processors under a bound of 200 give
// 16.
int default_threads() {
    const long online = processor_count();
    ZSTD_bounds bounds = ZSTD_cParam_getBounds(ZSTD_c_nbWorkers);
    const long most = ZSTD_isError(bounds.error) || bounds.upperBound < 1 ? 1 : bounds.upperBound;
    return static_cast<int>(online < most ? online : most);
}

// Splits "--name=value", "--name", "-xVALUE" and "-x" into the row and its
// attached value (nullptr when none is attached).
const option_row* find_option(const char* arg, const char** attached) {
    *attached = nullptr;
    const option_rows table = pack_option_table();
    // The caller has already ruled out "-" and "--". A name matches only at its full length, up to
    // any '=': "--level=5" finds "level" with "5" attached, while "--lev" finds nothing.
    if (arg[1] == '-') {
        const char* name = arg + 2;
        const char* equals = strchr(name, '=');
        size_t length = equals ? static_cast<size_t>(equals - name) : strlen(name);
        for (size_t i = 0; i < table.count; ++i) {
            const option_row& row = table.rows[i];
            if (strlen(row.long_name) == length && strncmp(row.long_name, name, length) == 0) {
                if (equals) *attached = equals + 1;
                return &row;
            }
        }
        return nullptr;
    }
    // Only the second character is looked up, and anything after it is the attached value: "-l19"
    // is level 19 and "-ofile" is output "file". Short options cannot be grouped, so "-hx" becomes
    // help with "x" attached and is refused as taking no value.
    for (size_t i = 0; i < table.count; ++i) {
        const option_row& row = table.rows[i];
        if (row.short_name != 0 && row.short_name == arg[1]) {
            if (arg[2] != '\0') *attached = arg + 2;
            return &row;
        }
    }
    return nullptr;
}

// The combinations no single option can judge.
parse_outcome check_combination(const pack_options& options, bool module_seen, const char* exe_option) {
    const bool wraps_payload = !options.exe.payload.empty();
    // The checks run in this order, and only the first failing one is reported.
    if (exe_option != nullptr && options.payload_only) {
        report_error("--%s is for building an exe; it cannot go with --payload-only", exe_option);
        return parse_error;
    }
    if (options.exe.kind == launcher_console && !options.exe.splash.empty()) {
        report_error("--splash is for a windowed application; it cannot go with --console");
        return parse_error;
    }
    if (wraps_payload && (module_seen || !options.sources.additions.empty())) {
        report_error("give either --payload or PROGRAM.exe or MODULE.dll [DIRECTORY...] and --add, not both");
        return parse_error;
    }
    if (!module_seen && !wraps_payload) {
        report_error("no PROGRAM.exe or MODULE.dll given (see --help)");
        return parse_error;
    }
    if (options.outputs.output.empty()) {
        report_error("no output given: use -o PATH");
        return parse_error;
    }
    return parse_run;
}

}  // namespace

parse_outcome parse_pack_options(int argc, char** argv, pack_options* options) {
    *options = pack_options();
    options->compression.threads = default_threads();
    bool module_seen = false, options_ended = false;
    const char* exe_option = nullptr;  // the first option that only an exe build reads
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // A lone "-" counts as a positional, as does anything after "--". The first positional is
        // the module, and every later one is a directory.
        if (options_ended || arg[0] != '-' || arg[1] == '\0') {
            if (module_seen) options->sources.directories.push_back(arg);
            else options->sources.module = arg;
            module_seen = true;
            continue;
        }
        if (strcmp(arg, "--") == 0) {
            options_ended = true;
            continue;
        }
        const char* value = nullptr;
        const option_row* row = find_option(arg, &value);
        if (row == nullptr) {
            report_error("unknown option '%s' (see --help)", printable_path(arg).c_str());
            return parse_error;
        }
        // Alone only: "--version 1.2.3.4 ..." is the application's version
        // under its old name, and must not pass for a build.
        if (row->action == action_version && (argc != 2 || value != nullptr)) {
            report_error("--version shows the tool's version and takes nothing else; "
                         "give the application's version as --app-version A.B.C.D");
            return parse_error;
        }
        if (row->value_name == nullptr && value != nullptr) {
            report_error("option '--%s' takes no value", row->long_name);
            return parse_error;
        }
        // The next argument is taken as the value even when it starts with '-', so "-o -x" writes
        // to "-x".
        if (row->value_name != nullptr && value == nullptr) {
            if (i + 1 >= argc) {
                report_error("option '%s' needs a value", printable_path(arg).c_str());
                return parse_error;
            }
            value = argv[++i];
        }
        switch (row->action) {
            // Help and version return at once, so arguments after them are never read: "--help
            // --bogus" prints the help and no error.
            case action_help: fputs(pack_usage().c_str(), stdout); return parse_printed;
            case action_version: printf("ombrix-pack %s\n", OMBRIX_PACK_VERSION); return parse_printed;
            case action_set:
                if (!row->apply(value, options)) return parse_error;
                break;
        }
        // Recorded only after the setter accepted the value, and only the first such option, so
        // the --payload-only error names the earliest one.
        if (row->scope == scope_exe && exe_option == nullptr) exe_option = row->long_name;
    }
    return check_combination(*options, module_seen, exe_option);
}
