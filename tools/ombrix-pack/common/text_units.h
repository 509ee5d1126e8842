// The packer holds names as char16_t text; the launcher's pure code takes
// unit16 (base/text16.h), which is wchar_t when built for Windows: the same
// 16-bit units under another type.
#pragma once
#include "base/text16.h"

static_assert(sizeof(unit16) == sizeof(char16_t), "UTF-16 units are two bytes");

inline const unit16* as_units(const char16_t* text) { return reinterpret_cast<const unit16*>(text); }
inline const char16_t* as_char16(const unit16* text) { return reinterpret_cast<const char16_t*>(text); }
