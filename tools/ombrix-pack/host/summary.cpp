/*
 * Builds the line each run ends with from a pack_summary. size_text renders byte counts in binary
 * units. summary_line joins the output and its size, then either the wrapped payload or the entry
 * count with its ratio, then what was taken and the elapsed seconds. print_summary writes that
 * line to stderr.
 */
#include "ombrix-pack/host/summary.h"

#include <stdio.h>

#include "ombrix-pack/common/utf8_text.h"

std::string size_text(uint64_t bytes) {
    char text[32];
    if (bytes < 1024) {
        snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
        return text;
    }
    static const char* const units[] = {"KiB", "MiB", "GiB", "TiB"};
    // Counting starts in KiB: 1536 bytes gives 1.5 KiB. Each further division moves one unit up,
    // stopping at TiB, so larger sizes show as thousands of TiB.
    double value = bytes / 1024.0;
    size_t unit = 0;
    while (value >= 1024.0 && unit + 1 < sizeof units / sizeof units[0]) {
        value /= 1024.0;
        ++unit;
    }
    snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

std::string summary_line(const pack_summary& summary) {
    std::string line = "wrote " + printable_path(summary.output) + ": " + size_text(summary.output_size);
    if (!summary.wrapped_payload.empty()) {
        line += " around " + printable_path(summary.wrapped_payload);
    } else {
        line += ", " + std::to_string(summary.entries) + (summary.entries == 1 ? " entry" : " entries") + " of " +
                size_text(summary.input_bytes);
        // Skipped at zero input, which would divide by zero; a payload of 5 bytes from 100 input
        // bytes prints " compressed to 5.0%".
        if (summary.input_bytes > 0) {
            char ratio[48];
            snprintf(ratio, sizeof ratio, " compressed to %.1f%%", 100.0 * summary.payload_size / summary.input_bytes);
            line += ratio;
        }
    }
    if (!summary.taken.empty()) line += ", with " + printable_path(summary.taken);
    char seconds[32];
    snprintf(seconds, sizeof seconds, ", in %.1f s", summary.seconds);
    return line + seconds;
}

void print_summary(const pack_summary& summary) {
    fprintf(stderr, "%s\n", summary_line(summary).c_str());
}
