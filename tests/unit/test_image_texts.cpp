// Build-time texts for test programs that carry no image of their own.
#include "base/image_constants.h"

extern "C" const unit16 company_name[] = U16("Ombrix Test Company");
extern "C" const unit16 product_name[] = U16("Ombrix Test Product");
extern "C" const unit16 version_text[] = U16("1.2.3.4");
extern "C" const unit16 file_version_text[] = U16("1.2.3.4");
extern "C" const unit16 product_version_text[] = U16("1.2.3.4");
extern "C" const unit16 extraction_template[] = U16("{TEMP}\\onefile_{PID}_{TIME_US}_{RANDOM}");
extern "C" const unsigned long long extraction_cached = 0;
