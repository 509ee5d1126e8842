// The constants the packer wrote into this image beside its payload, each
// declared from its row of the one table of them
// (resources/image_constants.h, which says what each holds), and the
// payload itself: payload_bytes is an address fixed when the stub image was
// linked (the end of the constants in its .payload section,
// resources/stub_data.S). The launcher never reads its own file and never
// searches for the payload. Test programs without an image of their own
// define the ones they use.
#pragma once
#include "base/text16.h"
#include "resources/image_constants.h"

#define OMBRIX_DECLARE_CONSTANT(name, kind, count) OMBRIX_DECLARE_##kind(name)
#define OMBRIX_DECLARE_number(name) extern "C" const unsigned long long name;
#define OMBRIX_DECLARE_text(name) extern "C" const unit16 name[];
OMBRIX_IMAGE_CONSTANTS(OMBRIX_DECLARE_CONSTANT)
#undef OMBRIX_DECLARE_CONSTANT
#undef OMBRIX_DECLARE_number
#undef OMBRIX_DECLARE_text

extern "C" const unsigned char payload_bytes[];
