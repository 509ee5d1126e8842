/*
 * Expands a path template into a buffer. expand_path_template walks the template with
 * next_template_piece, copies literals unit by unit, and hands each placeholder to
 * append_placeholder, which looks up its row and dispatches on the row's source. {PID}, {RANDOM},
 * {TIME_US} and {TIME} read their hand-off variable first, and the generated values are stored
 * there, so the process environment is state shared by every later expansion and by children.
 * Folder values lose trailing backslashes, so {TEMP}\x gives one backslash, not two.
 */
#include "paths/template_expand.h"

#include <stdint.h>

#include "base/buffer_fill.h"
#include "base/fail_fast.h"
#include "base/handoff_env.h"
#include "base/image_constants.h"
#include "paths/random_text.h"
#include "paths/template_platform.h"
#include "paths/template_scan.h"
#include "paths/time_us_text.h"

// Enough for any decimal 64-bit number and its sign.
enum { number_capacity = 24 };

static void append_program(unit16* output, size_t capacity) {
    const unit16* program = platform_program_text();
    // {PROGRAM}, {PROGRAM_BASE} and {PROGRAM_DIR} have no fallback: a null program text ends the
    // process.
    if (program == nullptr) fail_fast();
    append_bounded(output, program, capacity);
}

static void remove_exe_suffix(unit16* appended) {
    size_t n = text16_length(appended);
    // A text of fewer than four units is left alone; otherwise, when its last four units pass
    // equal_ignoring_case against ".EXE", the terminator lands on the dot, so C:\app\tool.exe
    // becomes C:\app\tool.
    if (n >= 4 && equal_ignoring_case(appended + n - 4, 4, ".EXE")) appended[n - 4] = 0;
}

static void cut_at_last_backslash(unit16* appended) {
    // With a backslash found, the terminator replaces it: C:\app\tool.exe leaves C:\app. A program
    // text without one is kept whole.
    if (unit16* last = find_last_unit(appended, '\\')) *last = 0;
}

static void append_pid(unit16* output, size_t capacity) {
    // A set parent id wins over this process's own. Every unit must be a digit; an empty value
    // passes and adds nothing.
    const unit16* parent = get_environment_value(OMBRIX_ONEFILE_PARENT);
    if (parent != nullptr) {
        for (const unit16* p = parent; *p != 0; ++p) {
            if (*p < '0' || *p > '9') fail_fast();
        }
        append_bounded(output, parent, capacity);
        return;
    }
    unit16 wide[number_capacity];
    // Without the variable, this process's own id is written in decimal.
    format_decimal(wide, number_capacity, static_cast<long>(platform_process_id()), 0);
    append_bounded(output, wide, capacity);
}

// The variable's value when set; otherwise the generated text, stored in the
// variable first so that every later expansion, here or in the child, gives
// the same text.
static void append_handed_off(unit16* output, size_t capacity, const char* variable, const unit16* generated) {
    const unit16* value = get_environment_value(variable);
    if (value == nullptr) {
        set_environment_value(variable, generated);
        value = generated;
    }
    append_bounded(output, value, capacity);
}

static void append_random(unit16* output, size_t capacity) {
    unit16 text[random_text_length + 1];
    // A set variable is appended as it stands, without the digit check {PID}'s variable gets, and
    // no seed is made.
    if (const unit16* value = get_environment_value(OMBRIX_ONEFILE_RANDOM)) {
        append_bounded(output, value, capacity);
        return;
    }
    int64_t counter = platform_performance_counter();
    uint32_t seed = random_seed(static_cast<uint64_t>(counter), platform_process_id(),
                                static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&counter)));
    random_text_from_seed(seed, text);
    append_handed_off(output, capacity, OMBRIX_ONEFILE_RANDOM, text);
}

static void append_time_us(unit16* output, size_t capacity) {
    if (const unit16* value = get_environment_value(OMBRIX_ONEFILE_TIME_US)) {
        append_bounded(output, value, capacity);
        return;
    }
    unit16 text[number_capacity];
    format_time_us(platform_system_time(), text);
    append_handed_off(output, capacity, OMBRIX_ONEFILE_TIME_US, text);
}

static void append_time(unit16* output, size_t capacity) {
    if (const unit16* value = get_environment_value(OMBRIX_ONEFILE_START)) {
        append_bounded(output, value, capacity);
        return;
    }
    unit16 text[number_capacity];
    format_decimal(text, number_capacity, static_cast<long long>(platform_system_time()), 0);
    append_handed_off(output, capacity, OMBRIX_ONEFILE_START, text);
}

// GetTempPathW writes in place; a failed query or a path that does not fit
// the remaining room fails the expansion rather than leaving half a path.
static bool append_temp(unit16* output, size_t capacity) {
    size_t used = text16_length(output);
    // room runs from the current end to the buffer's end, terminator included.
    uint32_t room = static_cast<uint32_t>(capacity - used);
    uint32_t n = platform_temp_path(output + used, room);
    if (buffer_fill_of(n, room) != buffer_filled) {
        // Unless buffer_fill_of reports buffer_filled, the terminator goes back where the old text
        // ended. With 200 units used, output keeps exactly those 200 units, whatever the query
        // wrote past them.
        output[used] = 0;
        return false;
    }
    output[used + n] = 0;
    return true;
}

static bool append_shell_folder(unit16* output, int csidl, size_t capacity) {
    unit16 folder[shell_folder_capacity];
    // The folder is fetched into its own buffer first, so a failed query leaves output untouched.
    if (!platform_shell_folder(csidl, folder)) return false;
    append_bounded(output, folder, capacity);
    return true;
}

static void trim_trailing_backslashes(unit16* output) {
    size_t n = text16_length(output);
    while (n > 0 && output[n - 1] == '\\') output[--n] = 0;
}

// The image's texts, in the order of image_text.
static const unit16* const image_texts[] = {company_name, product_name, version_text, file_version_text,
                                            product_version_text};

const unit16* fixed_placeholder_text(placeholder which) {
    // placeholder_unknown has no row, so it is turned away before the lookup.
    if (which == placeholder_unknown) return nullptr;
    const placeholder_row& row = placeholder_row_of(which);
    // Only image-text rows have a fixed text; their detail indexes image_texts in the order of
    // enum image_text.
    return row.source == source_image_text ? image_texts[row.detail] : nullptr;
}

static void append_program_part(unit16* output, program_part part, size_t capacity) {
    // Taken before appending, so the suffix and folder cuts touch only the program text and never
    // backslashes that earlier output holds.
    unit16* appended = output + text16_length(output);
    append_program(output, capacity);
    if (part == program_without_exe_suffix) remove_exe_suffix(appended);
    if (part == program_folder) cut_at_last_backslash(appended);
}

static bool append_placeholder(unit16* output, placeholder which, size_t capacity) {
    if (which == placeholder_unknown) return false;
    const placeholder_row& row = placeholder_row_of(which);
    switch (row.source) {
        case source_temp_path:
            if (!append_temp(output, capacity)) return false;
            // Trimming follows only the folder sources: temp path and shell folder.
            trim_trailing_backslashes(output);
            return true;
        case source_shell_folder:
            if (!append_shell_folder(output, row.detail, capacity)) return false;
            trim_trailing_backslashes(output);
            return true;
        case source_program: append_program_part(output, static_cast<program_part>(row.detail), capacity); return true;
        case source_process_id: append_pid(output, capacity); return true;
        case source_random: append_random(output, capacity); return true;
        case source_time_us: append_time_us(output, capacity); return true;
        case source_start_time: append_time(output, capacity); return true;
        case source_image_text: append_bounded(output, image_texts[row.detail], capacity); return true;
    }
    return false;
}

// Literal characters go in one at a time, so a text that does not fit
// leaves exactly what fitted.
static bool append_literal(unit16* output, const template_piece& piece, size_t capacity) {
    size_t used = text16_length(output);
    for (size_t i = 0; i < piece.length; ++i) {
        // Each unit needs room for itself and a terminator. With capacity 10 and 8 used, one more
        // unit fits; with 9 used, none does and the expansion fails.
        if (capacity - used < 2) return false;
        output[used++] = piece.text[i];
        output[used] = 0;
    }
    return true;
}

bool expand_path_template(unit16* output, const unit16* template_text, size_t capacity) {
    // A zero capacity has no room even for the terminator written next.
    if (capacity == 0) fail_fast();
    output[0] = 0;
    // p moves on by whatever next_template_piece returns, so each piece is read once.
    for (const unit16* p = template_text; *p != 0;) {
        template_piece piece;
        p = next_template_piece(p, &piece);
        switch (piece.kind) {
            case template_literal:
                if (!append_literal(output, piece, capacity)) return false;
                break;
            case template_placeholder:
                if (!append_placeholder(output, piece.which, capacity)) return false;
                break;
            // An unclosed placeholder adds nothing, and the walk goes on from where
            // next_template_piece left it.
            case template_unclosed:
                break;
        }
    }
    return true;
}
