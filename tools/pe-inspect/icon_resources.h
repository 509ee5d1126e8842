// What an RT_ICON image is, as the report shows it.
#pragma once
#include <stdint.h>

#include <string>

#include "tools/pe/byte_view.h"

// "png WxH" for a PNG, "dib WxH B-bit" for a bitmap (the height halved, as
// it covers the AND mask too), "unknown" for anything else, judged from
// the image's own header.
std::string describe_icon_image(byte_view data);
