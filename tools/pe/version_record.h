// The version resource (VS_VERSIONINFO): fixed fields, the strings of each
// string table in stored order, and the translation pairs. The packer
// reads a program's record through it, the inspector reports it.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "tools/pe/byte_view.h"

struct version_string {
    std::string table;  // the string table's key, e.g. "000004b0"
    std::string key;
    std::string value;  // up to the first NUL
};

struct version_record {
    bool has_fixed;
    uint32_t file_ms, file_ls, product_ms, product_ls;
    uint32_t flags_mask, flags, os, type, subtype, date_ms, date_ls;
    std::vector<version_string> strings;
    std::vector<uint16_t> translations;  // language, code page, language, ...
};

// Parses data, the bytes of one RT_VERSION resource. Returns false with a
// reason in *error when a block's length runs outside its parent, a key has
// no terminator, the root is not VS_VERSION_INFO or the fixed part has the
// wrong signature.
bool parse_version_record(byte_view data, version_record* record, std::string* error);
