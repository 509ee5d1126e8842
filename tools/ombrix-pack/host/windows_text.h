// Text at the Windows API's edge: the packer's UTF-8 paths and messages as
// UTF-16 and back, and paths in the \\?\ form that has no length limit.
#pragma once
#include <string>

// UTF-16 of well-formed UTF-8 (the packer checks what the user gives).
std::wstring utf16_of(const std::string& text);

// UTF-8 of UTF-16; an unpaired surrogate becomes U+FFFD.
std::string utf8_of(const std::wstring& text);

// The same, false for text with an unpaired surrogate, which no UTF-8
// holds.
bool utf8_of_checked(const std::wstring& text, std::string* utf8);

// The path made full: the working folder applied, forward slashes turned,
// "." and ".." resolved; as it was when that fails.
std::wstring full_path(const std::wstring& path);

// The full path in its \\?\ form (\\?\UNC\ for a share), the working folder
// applied, forward slashes turned, "." and ".." resolved; a path already in
// that form is left as it is.
std::wstring long_path(const std::string& path);

// A \\?\ path as it is usually written: C:\..., \\server\share\...
std::wstring short_form(const std::wstring& path);
