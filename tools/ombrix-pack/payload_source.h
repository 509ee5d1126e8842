// The payload object's source: the kit's payload.s.in (its form, written
// once in resources/) with the payload file filled in.
#pragma once
#include <string>

// Replaces the one @PAYLOAD_PATH@ of the template, which lies inside a
// double-quoted GNU as string, with payload_path escaped for it. Fails, with
// *why, when the template holds the field not exactly once.
bool fill_payload_template(const std::string& payload_template, const std::string& payload_path, std::string* source,
                           std::string* why);
