// Building a command line that the usual Windows splitting turns back into
// the same arguments.
#pragma once
#include <stddef.h>

#include "base/text16.h"

// Capacity of the child's command line, terminator included: the most
// CreateProcessW accepts, so a longer line ends in the limit abort rather
// than in a failed start.
enum { command_line_capacity = 32767 };

// Appends argument to line (capacity units): unchanged when it holds none of
// space, tab, line feed, vertical tab and quotation mark; otherwise quoted,
// a run of n backslashes doubled before a quotation mark (plus one to escape
// it) and before the closing quotation mark. An empty argument is written as
// "" so that the child sees it too. Overflow aborts.
void append_argument(unit16* line, const unit16* argument, size_t capacity);

// Empties line and appends the count arguments separated by one space.
void build_command_line(unit16* line, size_t capacity, int count, const unit16* const* arguments);
