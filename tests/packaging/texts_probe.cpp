// Prints what {COMPANY}, {PRODUCT}, {VERSION}, {FILE_VERSION} and
// {PRODUCT_VERSION} expand to inside the launcher, linked with the texts
// object ombrix-pack generated for an executable: one key=value line each,
// UTF-8, so the test can compare them with that executable's version record.
#include <windows.h>

#include <string>

#include "paths/template_expand.h"

namespace {

enum { expansion_capacity = 32768 };

void print_utf8(const wchar_t* text) {
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(n > 0 ? n - 1 : 0, '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, &utf8[0], n, nullptr, nullptr);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

}  // namespace

int wmain() {
    static const wchar_t* const names[][2] = {
        {L"company", L"{COMPANY}"},
        {L"product", L"{PRODUCT}"},
        {L"version", L"{VERSION}"},
        {L"file_version", L"{FILE_VERSION}"},
        {L"product_version", L"{PRODUCT_VERSION}"},
    };
    static wchar_t expanded[expansion_capacity];
    for (const auto& name : names) {
        if (!expand_path_template(expanded, name[1], expansion_capacity)) return 1;
        print_utf8(name[0]);
        print_utf8(L"=");
        print_utf8(expanded);
        print_utf8(L"\n");
    }
    return 0;
}
