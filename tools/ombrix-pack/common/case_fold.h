// Windows compares file names without regard to case, so two archive names
// that fold to the same text would overwrite each other on extraction.
#pragma once
#include <string>

// Simple one-to-one upper-casing of a UTF-16 unit: ASCII, Latin-1,
// Latin Extended-A, Greek and Cyrillic. Other units are returned unchanged.
char16_t fold_case_unit(char16_t unit);

std::u16string fold_case(const std::u16string& text);
