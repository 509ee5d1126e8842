// The packer's options, one row each: the parser, --help and the tests that
// keep README, docs/packaging.md and ombrix_add_onefile() in step all read
// this table. Adding an option is adding a row (and its field in
// pack_options.h).
#pragma once
#include <stddef.h>

#include <string>

#include "ombrix-pack/cli/pack_options.h"

enum option_scope {
    scope_any,  // any run
    scope_exe,  // building an executable only: refused with --payload-only
};

enum option_action {
    action_set,      // apply sets what the row says
    action_help,     // prints the usage
    action_version,  // prints the tool's version; alone only
};

struct option_row {
    char short_name;            // 0: none
    const char* long_name;      // without the leading "--"
    const char* value_name;     // nullptr: a flag, which takes no value
    option_scope scope;
    option_action action;
    const char* cmake_keyword;  // its ombrix_add_onefile() keyword; nullptr: none
    // What --help says, lines of at most 56 characters joined by '\n'.
    const char* help;
    // action_set rows: sets the field of the option from value (nullptr for
    // a flag). False, reported, when the value is refused.
    bool (*apply)(const char* value, pack_options* options);
};

struct option_rows {
    const option_row* rows;
    size_t count;
};

// Every option, in --help order.
option_rows pack_option_table();

// "-o, --output PATH", "--cache": how --help and the documentation show
// the row.
std::string option_form(const option_row& row);

// The texts around the options, which --help and the manual page share:
// the command's forms (after "ombrix-pack "), what it does and the notes
// after the options, lines joined by '\n'.
struct usage_texts {
    const char* const* forms;
    size_t form_count;
    const char* description;
    const char* notes;
};
usage_texts pack_usage_texts();

// "options", "executable options (not with --payload-only)": the heading
// of the rows of a scope.
const char* scope_heading(option_scope scope);

// The --help text.
std::string pack_usage();
