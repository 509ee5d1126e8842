// The placeholders of a path template, in one table (placeholders.cpp) that
// every reader takes them from: the scanner finds their names there, the
// expansion where each value comes from, the name matching the shape of the
// values, and the packer's check of a template given at pack time the role
// each one plays. A placeholder of a kind the expansion already knows is
// added as one row.
#pragma once

// The placeholders, in the order of the table's rows.
enum placeholder {
    placeholder_temp,
    placeholder_home,
    placeholder_cache_dir,
    placeholder_program,
    placeholder_program_base,
    placeholder_program_dir,
    placeholder_pid,
    placeholder_random,
    placeholder_time_us,
    placeholder_time,
    placeholder_company,
    placeholder_product,
    placeholder_version,
    placeholder_file_version,
    placeholder_product_version,
    placeholder_unknown,
};

// What a placeholder is to a template checked at pack time.
enum placeholder_role {
    role_root,         // a folder of the user's: may start a template, never in a run folder's name
    role_program,      // a part of the executable's path as typed: refused in a template given at pack time
    role_run_random,   // differs on every run, and alone makes a run folder unique
    role_run_process,  // differs on every run; unique together with a run time
    role_run_time,     // differs on every run; unique together with the process
    role_image_text,   // one of the image's texts, the same on every start
};

// Where the expansion gets a placeholder's value; detail says more for some.
enum placeholder_source {
    source_temp_path,     // the user's temporary folder
    source_shell_folder,  // a shell folder; detail: its CSIDL
    source_program,       // the program's first argument; detail: a program_part
    source_process_id,    // the run's parent process (OMBRIX_ONEFILE_PARENT) or this one
    source_random,        // OMBRIX_ONEFILE_RANDOM, or generated and handed off there
    source_time_us,       // OMBRIX_ONEFILE_TIME_US, or generated and handed off there
    source_start_time,    // OMBRIX_ONEFILE_START, or generated and handed off there
    source_image_text,    // one of the image's texts; detail: an image_text
};

enum program_part { program_whole, program_without_exe_suffix, program_folder };
enum image_text { text_company, text_product, text_version, text_file_version, text_product_version };

// What a value is made of, for telling the names a template generates.
enum value_units {
    units_any,          // any text: such a value is never recognised
    units_digits,       // decimal digits
    units_random_text,  // characters of the random text's alphabet
    units_image_text,   // exactly the image's text
};

struct placeholder_row {
    placeholder which;
    const char* name;  // as written in templates, upper case
    placeholder_role role;
    placeholder_source source;
    int detail;
    value_units units;
    // How many units a value of digits or random text takes.
    unsigned char fewest, most;
};

// The row of which, a placeholder other than placeholder_unknown.
const placeholder_row& placeholder_row_of(placeholder which);
