/*
 * Builds the name by copying the prefix and kind, adding a dash, then writing the process id in
 * decimal.
 */
#include "process/process_event_name.h"

#include <string.h>

void process_event_name(unit16* name, const unit16* kind, unsigned long process_id) {
    static const unit16 prefix[] = L"Local\\ombrix-onefile-";
    size_t n = text16_length(prefix);
    memcpy(name, prefix, n * sizeof(unit16));
    size_t k = text16_length(kind);
    memcpy(name + n, kind, k * sizeof(unit16));
    n += k;
    name[n++] = '-';
    // The room given is what the prefix, kind and dash leave of process_event_name_capacity.
    format_decimal(name + n, process_event_name_capacity - n, static_cast<long long>(process_id), 0);
}
