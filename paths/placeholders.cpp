/*
 * Holds the one table of placeholder rows. Each row gives a placeholder's name in templates, its
 * role for the pack-time check, the source and detail the expansion reads, and the units and
 * lengths that name matching uses. placeholder_row_of indexes the table directly by the enum
 * value.
 */
#include "paths/placeholders.h"

#include "paths/random_text.h"
#include "paths/template_platform.h"
#include "paths/time_us_text.h"

// A process id is a 32-bit number written without leading zeros; {TIME} is
// a signed 64-bit count.
enum { pid_digits_most = 10, time_digits_most = 20 };

// Rows must sit in the order of enum placeholder, because the enum value is the index; a row out
// of place would give another placeholder's source and shape. Shapes: {PID} takes 1 to 10 digits,
// {RANDOM} exactly random_text_length characters, and {TIME_US} exactly time_us_digits digits.
// Rows of any text or image text leave fewest and most at 0.
static const placeholder_row placeholder_rows[placeholder_unknown] = {
    {placeholder_temp, "TEMP", role_root, source_temp_path, 0, units_any, 0, 0},
    {placeholder_home, "HOME", role_root, source_shell_folder, csidl_profile, units_any, 0, 0},
    {placeholder_cache_dir, "CACHE_DIR", role_root, source_shell_folder, csidl_local_appdata, units_any, 0, 0},
    {placeholder_program, "PROGRAM", role_program, source_program, program_whole, units_any, 0, 0},
    {placeholder_program_base, "PROGRAM_BASE", role_program, source_program, program_without_exe_suffix, units_any,
     0, 0},
    {placeholder_program_dir, "PROGRAM_DIR", role_program, source_program, program_folder, units_any, 0, 0},
    {placeholder_pid, "PID", role_run_process, source_process_id, 0, units_digits, 1, pid_digits_most},
    {placeholder_random, "RANDOM", role_run_random, source_random, 0, units_random_text, random_text_length,
     random_text_length},
    {placeholder_time_us, "TIME_US", role_run_time, source_time_us, 0, units_digits, time_us_digits, time_us_digits},
    {placeholder_time, "TIME", role_run_time, source_start_time, 0, units_digits, 1, time_digits_most},
    {placeholder_company, "COMPANY", role_image_text, source_image_text, text_company, units_image_text, 0, 0},
    {placeholder_product, "PRODUCT", role_image_text, source_image_text, text_product, units_image_text, 0, 0},
    {placeholder_version, "VERSION", role_image_text, source_image_text, text_version, units_image_text, 0, 0},
    {placeholder_file_version, "FILE_VERSION", role_image_text, source_image_text, text_file_version,
     units_image_text, 0, 0},
    {placeholder_product_version, "PRODUCT_VERSION", role_image_text, source_image_text, text_product_version,
     units_image_text, 0, 0},
};

const placeholder_row& placeholder_row_of(placeholder which) {
    // The table has placeholder_unknown rows, so that value would index one past its end.
    return placeholder_rows[which];
}
