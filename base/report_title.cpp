/*
 * Gives the image's product_name constant as the report title.
 */
#include "base/report_title.h"

#include "base/image_constants.h"

const unit16* report_title() { return product_name; }
