/*
 * Builds the whole text report of a PE32+ image as 'key: value' lines. build_report parses the
 * headers, import names and resource leaves before writing anything. It then writes the header
 * fields, sections, imports, certificates, the packer's constants and one line per resource,
 * followed by detail blocks for version, manifest, icon and icon-group leaves in that order. Every
 * helper appends to one local string, and *report is assigned only after all parts succeed, so any
 * failure leaves it untouched.
 */
#include "tools/pe-inspect/report.h"

#include <vector>

#include "resources/image_constants.h"
#include "tools/pe-inspect/icon_resources.h"
#include "tools/pe-inspect/text_out.h"
#include "tools/pe/icon_group.h"
#include "tools/pe/pe_image.h"
#include "tools/pe/pe_imports.h"
#include "tools/pe/pe_resources.h"
#include "tools/pe/utf16_units.h"
#include "tools/pe/version_record.h"

namespace {

// A resource type or name as the report shows it: a number, or the
// string name quoted.
std::string resource_key_text(const resource_key& key) {
    // Numbers print in decimal, so 3 becomes "3". String names pass through escape_text and are
    // then wrapped in quotes.
    return key.is_number ? std::to_string(key.number) : "\"" + escape_text(key.text) + "\"";
}

// "icon", "group-icon", "version", "manifest" for the types the report
// knows, the number otherwise, or the string name.
std::string resource_type_text(const resource_key& type) {
    // Only numbered types get names. A string type that happens to read ICON is still shown
    // quoted, not as icon.
    if (type.is_number) {
        switch (type.number) {
        case resource_icon: return "icon";
        case resource_rcdata: return "rcdata";
        case resource_group_icon: return "group-icon";
        case resource_version: return "version";
        case resource_manifest: return "manifest";
        }
    }
    return resource_key_text(type);
}

struct flag_name {
    uint32_t bit;
    const char* name;
};

const flag_name file_flags[] = {
    {0x0001, "relocs-stripped"},       {0x0002, "executable"},       {0x0004, "line-numbers-stripped"},
    {0x0008, "local-symbols-stripped"}, {0x0010, "aggressive-ws-trim"}, {0x0020, "large-address-aware"},
    {0x0080, "bytes-reversed-lo"},     {0x0100, "32bit-machine"},    {0x0200, "debug-stripped"},
    {0x0400, "removable-run-from-swap"}, {0x0800, "net-run-from-swap"}, {0x1000, "system"},
    {0x2000, "dll"},                   {0x4000, "up-system-only"},   {0x8000, "bytes-reversed-hi"},
};

const flag_name dll_flags[] = {
    {0x0020, "high-entropy-va"}, {0x0040, "dynamic-base"}, {0x0080, "force-integrity"},
    {0x0100, "nx-compat"},       {0x0200, "no-isolation"}, {0x0400, "no-seh"},
    {0x0800, "no-bind"},         {0x1000, "appcontainer"}, {0x2000, "wdm-driver"},
    {0x4000, "guard-cf"},        {0x8000, "terminal-server-aware"},
};

template <size_t n>
std::string flags_text(uint32_t value, const flag_name (&names)[n]) {
    std::string out;
    uint32_t known = 0;
    for (const flag_name& f : names) {
        known |= f.bit;
        if (value & f.bit) out += (out.empty() ? "" : " ") + std::string(f.name);
    }
    // Bits that no table entry names are shown together in hex, so no set bit is dropped. For
    // example, 0x0022 with file_flags gives "executable large-address-aware", and an extra 0x0040
    // would append its hex form.
    if (value & ~known) out += (out.empty() ? "" : " ") + hex_text(value & ~known, 4);
    // A value of zero gives none.
    return out.empty() ? "none" : out;
}

std::string machine_text(uint16_t machine) {
    switch (machine) {
    case 0x8664: return "x86-64";
    case 0x014C: return "i386";
    case 0xAA64: return "arm64";
    }
    return hex_text(machine, 4);
}

std::string subsystem_text(uint16_t subsystem) {
    switch (subsystem) {
    case 2: return "windows-gui";
    case 3: return "windows-cui";
    case 10: return "efi-application";
    }
    return std::to_string(subsystem);
}

// ms and ls each hold two 16-bit parts, high part first. ms 0x00010002 with ls 0x00030004 gives
// 1.2.3.4.
std::string four_part(uint32_t ms, uint32_t ls) {
    return std::to_string(ms >> 16) + "." + std::to_string(ms & 0xFFFF) + "." + std::to_string(ls >> 16) + "." +
           std::to_string(ls & 0xFFFF);
}

void line(std::string& out, const std::string& key, const std::string& value) {
    out += key + ": " + value + "\n";
}

std::string leaf_text(const resource_leaf& leaf) {
    return "id=" + resource_key_text(leaf.name) + " language=" + hex_text(leaf.language, 4) +
           " size=" + std::to_string(leaf.data.size);
}

bool certificate_lines(byte_view file, const pe_image& image, std::string& out, std::string* error) {
    const pe_directory& security = image.directories[directory_security];
    if (security.size == 0) {
        line(out, "certificate-table", "none");
        return true;
    }
    // The security directory holds a file offset, so it is checked against the file directly
    // rather than mapped through the sections.
    if (!view_has(file, security.address, security.size)) {
        *error = "certificate table outside the file";
        return false;
    }
    line(out, "certificate-table", "offset=" + std::to_string(security.address) +
                                       " size=" + std::to_string(security.size));
    // WIN_CERTIFICATE entries, each padded to 8 bytes.
    for (uint64_t at = security.address; at < (uint64_t)security.address + security.size;) {
        uint32_t length;
        uint16_t revision, type;
        // A length under 8 could not cover its own header and would stop the walk from advancing.
        // An entry reaching past the table end is refused as well.
        if (!read_u32(file, at, &length) || !read_u16(file, at + 4, &revision) || !read_u16(file, at + 6, &type) ||
            length < 8 || at + length > (uint64_t)security.address + security.size) {
            *error = "certificate entry runs outside the certificate table";
            return false;
        }
        line(out, "certificate", "length=" + std::to_string(length) + " revision=" + hex_text(revision, 4) +
                                     " type=" + hex_text(type, 4));
        // Each length rounds up to a multiple of 8: a length of 13 advances 16, and 16 advances
        // 16.
        at += (length + 7) & ~(uint64_t)7;
    }
    return true;
}

bool version_lines(const resource_leaf& leaf, std::string& out, std::string* error) {
    version_record record;
    if (!parse_version_record(leaf.data, &record, error)) return false;
    line(out, "version-resource", leaf_text(leaf));
    if (record.has_fixed) {
        line(out, "version-file", four_part(record.file_ms, record.file_ls));
        line(out, "version-product", four_part(record.product_ms, record.product_ls));
        line(out, "version-flags-mask", hex_text(record.flags_mask, 8));
        line(out, "version-flags", hex_text(record.flags, 8));
        line(out, "version-os", hex_text(record.os, 8));
        line(out, "version-type", hex_text(record.type, 8));
        line(out, "version-subtype", hex_text(record.subtype, 8));
        line(out, "version-date", hex_text(record.date_ms, 8) + " " + hex_text(record.date_ls, 8));
    }
    for (const version_string& s : record.strings)
        line(out, "version-string", escape_text(s.table) + " " + escape_text(s.key) + "=" + escape_text(s.value));
    // Translations are printed two values per line. An odd value left at the end is not shown.
    for (size_t i = 0; i + 1 < record.translations.size(); i += 2)
        line(out, "version-translation",
             hex_text(record.translations[i], 4) + " " + hex_text(record.translations[i + 1], 4));
    return true;
}

void manifest_lines(const resource_leaf& leaf, std::string& out) {
    line(out, "manifest", leaf_text(leaf));
    out += "manifest-begin\n";
    std::string text;
    for (size_t i = 0; i < leaf.data.size; ++i) {
        char c = (char)leaf.data.data[i];
        // Newlines, carriage returns, tabs and every byte from 0x20 up, including bytes above
        // 0x7F, are copied as they are. Other control bytes go through escape_text.
        bool plain = c == '\n' || c == '\r' || c == '\t' || (unsigned char)c >= 0x20;
        text += plain ? std::string(1, c) : escape_text(std::string(1, c));
    }
    // A final newline is added when missing, so manifest-end always starts its own line. An empty
    // manifest adds nothing between the markers.
    if (!text.empty() && text.back() != '\n') text += '\n';
    out += text + "manifest-end\n";
}

bool icon_group_lines(const resource_leaf& leaf, std::string& out, std::string* error) {
    std::vector<icon_group_entry> entries;
    if (!parse_icon_group(leaf.data, &entries, error)) return false;
    line(out, "icon-group", leaf_text(leaf) + " count=" + std::to_string(entries.size()));
    for (const icon_group_entry& e : entries)
        line(out, "icon-group-entry", "icon=" + std::to_string(e.icon_id) + " " + std::to_string(e.width) + "x" +
                                          std::to_string(e.height) + " " + std::to_string(e.bit_count) +
                                          "-bit bytes=" + std::to_string(e.bytes));
    return true;
}

bool is_type(const resource_leaf& leaf, uint32_t type) { return leaf.type.is_number && leaf.type.number == type; }

// The unnamed size parameter gives read_number the same signature as read_text, so the constant
// macro can call either one. It reads one 64-bit value and advances 8 bytes.
bool read_number(byte_view block, uint64_t* at, size_t, std::string* value) {
    uint64_t number;
    if (!read_u64(block, *at, &number)) return false;
    *value = std::to_string(number);
    *at += 8;
    return true;
}

// room is a fixed width in UTF-16 units, and the field always uses 2 * room bytes. The text ends
// at the first zero unit or after room units. With room 4 and units A, B, 0, 0 this gives "AB" and
// advances at by 8.
bool read_text(byte_view block, uint64_t* at, size_t room, std::string* value) {
    byte_view units;
    if (!sub_view(block, *at, 2 * room, &units)) return false;
    size_t length = 0;
    while (length < room && (units.data[2 * length] != 0 || units.data[2 * length + 1] != 0)) ++length;
    *value = escape_text(utf16le_to_utf8(byte_view{units.data, 2 * length}));
    *at += 2 * room;
    return true;
}

// The image's constants (resources/image_constants.h), at the start of its
// .payload section, when it has one.
bool constant_lines(byte_view file, const pe_image& image, std::string& out, std::string* error) {
    const pe_section* payload = nullptr;
    for (const pe_section& s : image.sections)
        if (s.name == OMBRIX_PAYLOAD_SECTION) payload = &s;
    if (payload == nullptr) return true;
    byte_view block;
    // The constants start at the section's first byte and are bounded by its raw span as
    // view_from_rva maps it.
    if (!view_from_rva(file, image, payload->virtual_address, &block)) {
        *error = "the " OMBRIX_PAYLOAD_SECTION " section lies outside the file";
        return false;
    }
    uint64_t at = 0;
    std::string value;
// Each constant in OMBRIX_IMAGE_CONSTANTS is read in list order with read_number or read_text,
// chosen by its kind. The list's order therefore fixes both the byte layout and the order of the
// constant lines. A section that is too short fails, naming the first constant that does not fit.
#define OMBRIX_CONSTANT_LINE(name, kind, count)                              \
    if (!read_##kind(block, &at, count, &value)) {                           \
        *error = "the " OMBRIX_PAYLOAD_SECTION " section is too short for " #name; \
        return false;                                                        \
    }                                                                        \
    line(out, "constant", #name "=" + value);
    OMBRIX_IMAGE_CONSTANTS(OMBRIX_CONSTANT_LINE)
#undef OMBRIX_CONSTANT_LINE
    return true;
}

}  // namespace

bool build_report(byte_view file, std::string* report, std::string* error) {
    pe_image image;
    if (parse_pe_image(file, &image, error) != pe_parsed) return false;
    if (!image.pe32_plus) {
        *error = "it is not a PE32+ image";
        return false;
    }
    std::vector<std::string> imports;
    if (!read_import_names(file, image, &imports, error)) return false;
    std::vector<resource_leaf> leaves;
    if (!read_resource_leaves(file, image, &leaves, error)) return false;

    std::string out;
    line(out, "machine", machine_text(image.machine));
    line(out, "subsystem", subsystem_text(image.subsystem));
    line(out, "os-version", std::to_string(image.major_os_version) + "." + std::to_string(image.minor_os_version));
    line(out, "subsystem-version",
         std::to_string(image.major_subsystem_version) + "." + std::to_string(image.minor_subsystem_version));
    line(out, "characteristics", flags_text(image.characteristics, file_flags));
    line(out, "dll-characteristics", flags_text(image.dll_characteristics, dll_flags));
    line(out, "image-base", hex_text(image.image_base, 16));
    line(out, "stack-reserve", std::to_string(image.stack_reserve));
    line(out, "stack-commit", std::to_string(image.stack_commit));
    line(out, "heap-reserve", std::to_string(image.heap_reserve));
    line(out, "heap-commit", std::to_string(image.heap_commit));
    for (const pe_section& s : image.sections)
        line(out, "section", escape_text(s.name) + " virtual-size=" + std::to_string(s.virtual_size) +
                                 " raw-size=" + std::to_string(s.raw_size) +
                                 " characteristics=" + hex_text(s.characteristics, 8));
    for (const std::string& name : imports) line(out, "import", escape_text(name));
    if (!certificate_lines(file, image, out, error)) return false;
    if (!constant_lines(file, image, out, error)) return false;
    // Every leaf gets one resource line here. The loops that follow add detail only for the types
    // they know, grouped by type rather than in leaf order.
    for (const resource_leaf& leaf : leaves)
        line(out, "resource", "type=" + resource_type_text(leaf.type) + " " + leaf_text(leaf));
    for (const resource_leaf& leaf : leaves)
        if (is_type(leaf, resource_version) && !version_lines(leaf, out, error)) return false;
    for (const resource_leaf& leaf : leaves)
        if (is_type(leaf, resource_manifest)) manifest_lines(leaf, out);
    for (const resource_leaf& leaf : leaves)
        if (is_type(leaf, resource_icon)) line(out, "icon", leaf_text(leaf) + " " + describe_icon_image(leaf.data));
    for (const resource_leaf& leaf : leaves)
        if (is_type(leaf, resource_group_icon) && !icon_group_lines(leaf, out, error)) return false;
    *report = out;
    return true;
}
