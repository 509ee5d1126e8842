/*
 * Fills in a payload_summary. count_entry adds one entry at a time, and summarize_entries feeds a
 * collected list through it. identify_payload hashes the payload's bytes with 64-bit FNV-1a,
 * reading them in 1 MiB pieces, and identity_text writes that hash as the folder name.
 */
#include "ombrix-pack/archive/payload_summary.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "ombrix-pack/common/text_units.h"
#include "ombrix-pack/common/utf8_text.h"
#include "ombrix-pack/host/host_files.h"
#include "ombrix-pack/host/report.h"
#include "paths/kept_folder_name.h"

namespace {

// FNV-1a's 64-bit offset basis and prime. Changing either one changes every identity, and so every
// folder name.
const uint64_t fnv_offset_basis = 14695981039346656037ull;
const uint64_t fnv_prime = 1099511628211ull;

}  // namespace

void count_entry(payload_summary* summary, const std::u16string& name, uint64_t size) {
    // The entry counted while entry_count is still 0 becomes module_name, so a summary that
    // already holds entries keeps its earlier name.
    if (summary->entry_count == 0) summary->module_name = name;
    // Only names with no backslash, that is top-level entries, can set names_kept_stamp; once set,
    // it stays true.
    if (name.find(u'\\') == std::u16string::npos && is_kept_stamp_name(as_units(name.c_str()))) summary->names_kept_stamp = true;
    ++summary->entry_count;
    summary->content_bytes += size;
}

void summarize_entries(const std::vector<pack_entry>& entries, payload_summary* summary) {
    for (const pack_entry& entry : entries) count_entry(summary, entry.name, entry.size);
}

bool identify_payload(int fd, uint64_t offset, uint64_t length, payload_summary* summary) {
    std::vector<unsigned char> piece(1 << 20);
    uint64_t hash = fnv_offset_basis;
    for (uint64_t done = 0; done < length;) {
        const size_t n = static_cast<size_t>(length - done < piece.size() ? length - done : piece.size());
        if (!read_at(fd, offset + done, piece.data(), n)) {
            report_error("cannot read the payload back: %s", strerror(errno));
            return false;
        }
        // FNV-1a step: XOR in the byte, then multiply, with the product wrapping modulo 2^64.
        for (size_t i = 0; i < n; ++i) hash = (hash ^ piece[i]) * fnv_prime;
        done += n;
    }
    summary->identity = hash;
    return true;
}

std::string identity_text(uint64_t identity) {
    char text[payload_identity_length + 1];
    // Zero-padded to 16 digits, so an identity of 0x1f prints as 000000000000001f.
    snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(identity));
    return text;
}
