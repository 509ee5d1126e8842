/*
 * Quotes arguments for the usual Windows splitting. Arguments without blanks or quotation marks go
 * in unchanged, and the others are wrapped in quotation marks with their backslashes escaped.
 * Every unit is appended through a bounded writer that aborts rather than truncates.
 */
#include "process/command_line.h"

#include "base/fail_fast.h"

static bool needs_quotes(const unit16* argument) {
    // An empty argument is quoted, or the child would see one argument fewer.
    if (argument[0] == 0) return true;
    for (const unit16* p = argument; *p != 0; ++p) {
        if (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '"') return true;
    }
    return false;
}

static void append_unit(unit16* line, size_t* used, unit16 c, size_t capacity) {
    // Keeps room for the terminator written after each unit.
    if (*used + 1 >= capacity) fail_fast();
    line[(*used)++] = c;
    line[*used] = 0;
}

static void append_backslashes(unit16* line, size_t* used, size_t count, size_t capacity) {
    for (size_t i = 0; i < count; ++i) append_unit(line, used, '\\', capacity);
}

void append_argument(unit16* line, const unit16* argument, size_t capacity) {
    if (!needs_quotes(argument)) {
        append_bounded(line, argument, capacity);
        return;
    }
    size_t used = text16_length(line);
    append_unit(line, &used, '"', capacity);
    for (const unit16* p = argument;; ++p) {
        size_t backslashes = 0;
        while (*p == '\\') {
            ++backslashes;
            ++p;
        }
        if (*p == 0) {
            append_backslashes(line, &used, 2 * backslashes, capacity);
            break;
        }
        // Backslashes escape only before a quotation mark: in my\"x one backslash becomes three,
        // followed by the escaped quote.
        if (*p == '"') {
            append_backslashes(line, &used, 2 * backslashes + 1, capacity);
        } else {
            append_backslashes(line, &used, backslashes, capacity);
        }
        append_unit(line, &used, *p, capacity);
    }
    append_unit(line, &used, '"', capacity);
}

void build_command_line(unit16* line, size_t capacity, int count, const unit16* const* arguments) {
    line[0] = 0;
    for (int i = 0; i < count; ++i) {
        if (i > 0) append_bounded(line, U16(" "), capacity);
        append_argument(line, arguments[i], capacity);
    }
}
