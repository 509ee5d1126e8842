/*
 * Builds and checks the run mark's text, a fixed signature line followed by the parent's id and
 * creation time, and recognises mark file names by stripping run_mark_suffix and matching what is
 * left against the extraction leaf template.
 */
#include "folders/run_mark_text.h"

#include <stdio.h>
#include <string.h>

#include "paths/template_match.h"

static const char signature_line[] = "ombrix-onefile run\r\n";

size_t format_run_mark(char* out, uint32_t parent_id, uint64_t parent_created) {
    int n = snprintf(out, run_mark_text_capacity, "%sparent=%lu created=%llu\r\n", signature_line,
                     static_cast<unsigned long>(parent_id), static_cast<unsigned long long>(parent_created));
    return static_cast<size_t>(n);
}

bool is_launcher_run_mark(const char* bytes, size_t size) {
    // The signature's length without its terminator, so only its text is compared.
    size_t n = sizeof signature_line - 1;
    return size >= n && memcmp(bytes, signature_line, n) == 0;
}

bool run_mark_names_parent(const char* bytes, size_t size, uint32_t parent_id, uint64_t parent_created) {
    char expected[run_mark_text_capacity];
    // Rebuilds the expected text, so any extra byte or a different id or creation time fails the
    // exact comparison.
    size_t n = format_run_mark(expected, parent_id, parent_created);
    return size == n && memcmp(bytes, expected, n) == 0;
}

bool is_run_mark_name(const unit16* name, const unit16* leaf_template, fixed_placeholder_text_fn fixed_text) {
    size_t length = text16_length(name);
    size_t suffix_length = text16_length(run_mark_suffix);
    // A bare ".mark" leaves an empty folder name; the upper bound keeps the copy and its
    // terminator inside folder_name.
    if (length <= suffix_length || length >= component_capacity) return false;
    if (!text16_equal(name + length - suffix_length, run_mark_suffix)) return false;
    unit16 folder_name[component_capacity];
    for (size_t i = 0; i < length - suffix_length; ++i) folder_name[i] = name[i];
    folder_name[length - suffix_length] = 0;
    return name_fits_template(folder_name, leaf_template, fixed_text);
}
