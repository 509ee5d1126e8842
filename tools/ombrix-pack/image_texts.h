// The texts an executable carries twice: in its version record (through the
// .rc file) and as the UTF-16 constants the launcher expands {COMPANY},
// {PRODUCT}, {VERSION}, ... to (through an assembly source), so both always
// agree.
#pragma once
#include <stdint.h>

#include <string>

struct image_version {
    uint16_t parts[4];
};

struct image_texts {
    std::string company;  // UTF-8, checked by check_image_text
    std::string product;
    std::string internal_name;
    image_version version;
};

// Accepts exactly four dot-separated decimal numbers of 0..65535 each.
bool parse_image_version(const std::string& text, image_version* version);

// "A.B.C.D" and "A,B,C,D", leading zeros dropped.
std::string version_dotted(const image_version& version);
std::string version_comma(const image_version& version);

// True when text is non-empty, well-formed UTF-8, without characters below
// U+0020 and short enough for a version record; otherwise *why says what
// is wrong.
bool check_image_text(const std::string& text, std::string* why);

// An assembly source defining company_name, product_name, version_text,
// file_version_text and product_version_text as zero-terminated UTF-16 in
// read-only data, written as numbers so no text can break the source.
std::string texts_assembly(const image_texts& texts);
