// Fills the kit's launcher.rc.in: every @NAME@ field replaced, texts escaped
// the way windres reads a quoted rc string.
#pragma once
#include <string>

#include "ombrix-pack/image_texts.h"

// Needs texts checked by check_image_text, and icon and manifest paths
// without control characters. Fails, with *why, when the template holds a
// field it does not know.
bool fill_rc_template(const std::string& rc_template, const image_texts& texts, const std::string& icon_path,
                      const std::string& manifest_path, std::string* rc, std::string* why);
