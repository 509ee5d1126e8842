// The version record (RT_VERSION, VS_VERSIONINFO) of an image, from the
// same texts as the constants the launcher expands {COMPANY}, {PRODUCT}
// and the version placeholders to, laid out byte for byte as the resource
// compiler lays out this record.
#pragma once
#include <string>

#include "ombrix-pack/image/image_texts.h"

// Needs texts accepted by check_image_text. The fixed part holds the
// version as file and product version, flags mask 0x3F, OS 0x4 (32-bit
// Windows), type 0x1 (application); one string table "000004b0" holds, in
// this order, CompanyName, ProductName, FileDescription (the product),
// ProductVersion, FileVersion, OriginalFilename (the internal name and
// ".exe") and InternalName; VarFileInfo holds the translation 0x0000,
// 0x04b0.
std::string version_resource(const image_texts& texts);
