// The title of the message box a report shows where no stream takes it:
// the product's name. The launcher's images give their own constant; the
// kit's runner DLL, which runs inside a launcher's process and has no
// constants of its own, reads the launcher image's (runner/launcher_title.cpp).
#pragma once
#include "base/text16.h"

const unit16* report_title();
