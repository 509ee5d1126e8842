/*
 * count_entry tallies each listed entry into a payload_summary: the entry count, the content bytes
 * and whether a top-level name passes is_kept_stamp_name. identify_payload_file hashes the
 * finished payload file with 64-bit FNV-1a to get its identity, and identity_text renders that
 * identity as fixed-width hex. Failures are reported through report_error.
 */
#include "ombrix-pack/payload_summary.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "ombrix-pack/report.h"
#include "ombrix-pack/utf8_text.h"
#include "paths/kept_folder_name.h"

namespace {

const uint64_t fnv_offset_basis = 14695981039346656037ull;
const uint64_t fnv_prime = 1099511628211ull;

}  // namespace

void count_entry(payload_summary* summary, const std::u16string& name, uint64_t size) {
    // Only the first entry counted names the module, so the order in which entries are counted
    // decides it.
    if (summary->entry_count == 0) summary->module_name = name;
    if (name.find(u'\\') == std::u16string::npos && is_kept_stamp_name(name.c_str())) summary->names_kept_stamp = true;
    ++summary->entry_count;
    summary->content_bytes += size;
}

void summarize_entries(const std::vector<pack_entry>& entries, payload_summary* summary) {
    for (const pack_entry& entry : entries) count_entry(summary, entry.name, entry.size);
}

bool identify_payload_file(const std::string& path, payload_summary* summary) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        report_error("cannot read the payload %s: %s", printable_path(path).c_str(), strerror(errno));
        return false;
    }
    std::vector<unsigned char> piece(1 << 20);
    uint64_t hash = fnv_offset_basis;
    ssize_t got;
    while ((got = read(fd, piece.data(), piece.size())) > 0) {
        for (ssize_t i = 0; i < got; ++i) hash = (hash ^ piece[i]) * fnv_prime;
    }
    // Saved before close, which may change errno, so that the reason reported is the read's own.
    const int error = errno;
    close(fd);
    if (got < 0) {
        report_error("cannot read the payload %s: %s", printable_path(path).c_str(), strerror(error));
        return false;
    }
    summary->identity = hash;
    return true;
}

std::string identity_text(uint64_t identity) {
    char text[payload_identity_length + 1];
    // Zero-padded to 16 lowercase hex digits: identity 0xABC gives 0000000000000abc.
    snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(identity));
    return text;
}
