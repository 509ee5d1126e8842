/*
 * Parses and prints four-part versions, checks the texts an image carries, and writes an assembler
 * source. That source defines the texts as zero-terminated UTF-16 arrays and the extraction
 * settings as numbers, all in the .rdata section. Each symbol gets a .globl, an alignment and a
 * label before its data; strings are emitted as .short numbers.
 */
#include "ombrix-pack/image_texts.h"

#include <stdio.h>

#include "ombrix-pack/utf8_text.h"

// Far below the 64 KiB a version record can hold with all its strings, and
// long enough for any real name.
enum { max_text_units = 1000 };

bool parse_image_version(const std::string& text, image_version* version) {
    size_t at = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (at >= text.size() || text[at] != '.') return false;
            ++at;
        }
        const size_t start = at;
        unsigned long value = 0;
        // At most 6 digits are read per part, so value cannot overflow: 123456 then fails the
        // 65535 check, and "0000001" stops with at on the 1, which fails the next dot or end
        // check.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 6) {
            value = value * 10 + static_cast<unsigned long>(text[at] - '0');
            ++at;
        }
        // An empty part, as in "1..2.3", fails here.
        if (at == start || value > 65535) return false;
        version->parts[part] = static_cast<uint16_t>(value);
    }
    // Trailing text, as in "1.2.3.4.5", is refused.
    return at == text.size();
}

static std::string join_version(const image_version& version, char separator) {
    char buffer[32];
    // Four parts of at most 5 digits and three separators make at most 23 characters plus the
    // terminator, within 32.
    snprintf(buffer, sizeof buffer, "%u%c%u%c%u%c%u", version.parts[0], separator, version.parts[1], separator,
             version.parts[2], separator, version.parts[3]);
    return buffer;
}

std::string version_dotted(const image_version& version) { return join_version(version, '.'); }

std::string version_comma(const image_version& version) { return join_version(version, ','); }

bool check_image_text(const std::string& text, std::string* why) {
    std::u16string units;
    if (text.empty()) {
        *why = "it is empty";
        return false;
    }
    if (!utf8_to_utf16(text, &units)) {
        *why = "it is not valid UTF-8";
        return false;
    }
    for (char16_t unit : units) {
        // Checks UTF-16 units, so only U+0000..U+001F are refused; U+007F and everything above
        // pass.
        if (unit < 0x20) {
            *why = "it holds a control character";
            return false;
        }
    }
    // Counts UTF-16 units after conversion, so a character outside the Basic Multilingual Plane
    // counts twice.
    if (units.size() > max_text_units) {
        *why = "it is longer than " + std::to_string(max_text_units) + " UTF-16 units";
        return false;
    }
    return true;
}

static void append_symbol_label(std::string* out, const char* symbol, int alignment) {
    *out += "    .globl ";
    *out += symbol;
    *out += "\n    .balign " + std::to_string(alignment) + "\n";
    *out += symbol;
    *out += ":\n";
}

// Takes units by value so the terminating zero can be pushed without touching the caller's string.
static void append_utf16_units(std::string* out, const char* symbol, std::u16string units) {
    units.push_back(0);
    append_symbol_label(out, symbol, 2);
    // Up to 8 units per .short line: 10 units plus the terminator give a line of 8 and a line of
    // 3.
    for (size_t i = 0; i < units.size(); i += 8) {
        *out += "    .short ";
        for (size_t j = i; j < units.size() && j < i + 8; ++j) {
            char number[8];
            // "0x%04x" of a 16-bit unit is 6 characters plus the terminator, within number[8].
            snprintf(number, sizeof number, "0x%04x", static_cast<unsigned>(units[j]));
            if (j > i) *out += ", ";
            *out += number;
        }
        *out += "\n";
    }
}

static void append_utf16_symbol(std::string* out, const char* symbol, const std::string& text) {
    std::u16string units;
    utf8_to_utf16(text, &units);
    append_utf16_units(out, symbol, units);
}

// bytes also sets the alignment; 1 writes .byte, and any other value writes .quad.
static void append_number_symbol(std::string* out, const char* symbol, uint64_t value, int bytes) {
    append_symbol_label(out, symbol, bytes);
    *out += bytes == 1 ? "    .byte " : "    .quad ";
    *out += std::to_string(value) + "\n";
}

std::string texts_assembly(const image_texts& texts, const image_extraction& extraction) {
    const std::string version = version_dotted(texts.version);
    std::string out = "    .section .rdata,\"dr\"\n";
    append_utf16_symbol(&out, "company_name", texts.company);
    append_utf16_symbol(&out, "product_name", texts.product);
    append_utf16_symbol(&out, "version_text", version);
    append_utf16_symbol(&out, "file_version_text", version);
    append_utf16_symbol(&out, "product_version_text", version);
    // Only a cached launcher reads the summary; the default mode's image
    // carries an empty one, so a payload gives the same image however it
    // was given (packed, wrapped, wrapped unchecked).
    const payload_summary summary = extraction.cached ? extraction.summary : payload_summary();
    append_utf16_symbol(&out, "extraction_template", extraction.folder_template);
    append_utf16_symbol(&out, "payload_identity", identity_text(summary.identity));
    // The module name is UTF-16 already, so it skips the UTF-8 conversion.
    append_utf16_units(&out, "application_module_name", summary.module_name);
    append_number_symbol(&out, "payload_entry_count", summary.entry_count, 8);
    append_number_symbol(&out, "payload_content_bytes", summary.content_bytes, 8);
    // One byte, 1 for a cached launcher and 0 otherwise.
    append_number_symbol(&out, "extraction_cached", extraction.cached ? 1 : 0, 1);
    return out;
}
