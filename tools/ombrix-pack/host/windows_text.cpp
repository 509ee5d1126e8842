#include "ombrix-pack/host/windows_text.h"

#include <windows.h>

namespace {

const wchar_t long_prefix[] = L"\\\\?\\";
const wchar_t long_unc_prefix[] = L"\\\\?\\UNC\\";

bool starts_with(const std::wstring& text, const wchar_t* prefix) { return text.compare(0, wcslen(prefix), prefix) == 0; }

}  // namespace

std::wstring utf16_of(const std::string& text) {
    // Empty input returns at once, so the conversion calls are only made with a non-zero length.
    if (text.empty()) return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
    return wide;
}

std::string utf8_of(const std::wstring& text) {
    if (text.empty()) return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string utf8(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &utf8[0], n, nullptr, nullptr);
    return utf8;
}

bool utf8_of_checked(const std::wstring& text, std::string* utf8) {
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t unit = text[i];
        // A high surrogate followed by a low one is a valid pair, and both units are skipped. Any
        // other surrogate unit, a lone high or a stray low, fails the check before anything is
        // converted.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            ++i;
        else if (unit >= 0xD800 && unit <= 0xDFFF)
            return false;
    }
    *utf8 = utf8_of(text);
    return true;
}

std::wstring full_path(const std::wstring& path) {
    const DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    // The first call returns the buffer size needed, terminator included; when it fails, the path
    // comes back unchanged.
    if (n == 0) return path;
    std::wstring full(n, L'\0');
    const DWORD written = GetFullPathNameW(path.c_str(), n, &full[0], nullptr);
    // A result as large as the buffer means the needed size grew between the two calls, so the
    // original path is kept rather than a truncated one.
    if (written == 0 || written >= n) return path;
    full.resize(written);
    return full;
}

std::wstring long_path(const std::string& path) {
    const std::wstring wide = utf16_of(path);
    if (starts_with(wide, long_prefix)) return wide;
    const std::wstring full = full_path(wide);
    if (starts_with(full, L"\\\\.\\")) return full;  // a device
    // \\server\share\x becomes \\?\UNC\server\share\x: the two leading backslashes give way to the
    // UNC prefix.
    if (starts_with(full, L"\\\\")) return long_unc_prefix + full.substr(2);
    return long_prefix + full;
}

std::wstring short_form(const std::wstring& path) {
    if (starts_with(path, long_unc_prefix)) return L"\\\\" + path.substr(wcslen(long_unc_prefix));
    if (starts_with(path, long_prefix)) return path.substr(wcslen(long_prefix));
    return path;
}
