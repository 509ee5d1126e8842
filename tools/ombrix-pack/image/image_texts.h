// The texts an executable carries twice: in its version record and as the
// UTF-16 constants the launcher expands {COMPANY}, {PRODUCT}, {VERSION}, ...
// to, both written from these values so that they always agree. Beside
// them, how the launcher unpacks.
#pragma once
#include <stdint.h>

#include <string>

#include "ombrix-pack/archive/payload_summary.h"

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

// What parse_image_version accepts, in words, for the messages that refuse
// a version.
extern const char image_version_form[];

// "A.B.C.D", leading zeros dropped.
std::string version_dotted(const image_version& version);

// True when text is non-empty, well-formed UTF-8, without characters below
// U+0020 and short enough for a version record; otherwise *why says what
// is wrong.
bool check_image_text(const std::string& text, std::string* why);

// How the launcher unpacks (base/image_constants.h on the launcher's side).
struct image_extraction {
    std::string folder_template;  // UTF-8, as check_extract_template accepted it
    bool cached = false;          // --cache
    bool shows_progress = false;  // --splash: the launcher's bar reads the content's total
    payload_summary summary;      // read by cached launchers, written for them (the total also for the bar)
};
