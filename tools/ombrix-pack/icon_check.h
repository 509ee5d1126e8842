// An icon file must be what windres can turn into an icon group: an .ico
// directory whose every image lies inside the file.
#pragma once
#include <string>

// True when bytes form an .ico file: reserved 0, type 1, at least one image,
// each image non-empty and inside the file. Otherwise *why says what is wrong.
bool check_ico(const std::string& bytes, std::string* why);
