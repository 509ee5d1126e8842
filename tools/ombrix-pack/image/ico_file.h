// An .ico file turned into what an image carries for it: one RT_ICON
// resource per image and the RT_GROUP_ICON directory naming them, laid out
// as the resource compiler lays them out.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

struct icon_resources {
    std::vector<std::string> images;  // RT_ICON 1, 2, ... in the file's order
    std::string group;                // RT_GROUP_ICON: the directory, each entry naming its RT_ICON id
};

// True when bytes form an .ico file (reserved 0, type 1, at least one
// image, each non-empty and inside the file); *icons then holds its
// resources. Otherwise *why says what is wrong.
bool read_ico(const std::string& bytes, icon_resources* icons, std::string* why);
