// Texts fixed when the image is built, the same as in its version record:
// the packer writes them into the image's constants, beside its payload
// (resources/image_constants.h).
#pragma once
#include "base/text16.h"

extern "C" const unit16 company_name[];
extern "C" const unit16 product_name[];
extern "C" const unit16 version_text[];
extern "C" const unit16 file_version_text[];
extern "C" const unit16 product_version_text[];

// Where the launcher unpacks: the extraction folder's template
// ("{TEMP}\onefile_{PID}_{TIME_US}_{RANDOM}" unless the image was packed
// with another), and whether that folder is kept for every later start
// (nonzero, packed with --cache) rather than made afresh for one run.
extern "C" const unit16 extraction_template[];
extern "C" const unsigned char extraction_cached;
