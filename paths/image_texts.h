// Texts fixed when the image is built, the same as in its version record.
// Each exe gets its own definitions next to its payload.
#pragma once
#include "base/text16.h"

extern "C" const unit16 company_name[];
extern "C" const unit16 product_name[];
extern "C" const unit16 version_text[];
extern "C" const unit16 file_version_text[];
extern "C" const unit16 product_version_text[];
