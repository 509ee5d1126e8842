#include "ombrix-pack/inputs/system_dlls.h"

namespace {

// In System32 of 64-bit Windows 10 and later (most of them since Vista; the
// universal C runtime reached earlier versions by update).
// Redistributables are left out on purpose: vcruntime140.dll, msvcp140.dll,
// d3dx9_*.dll, xinput1_3.dll and the like must be shipped.
const char* const system_libraries[] = {
    // Kernel, user interface, shell
    "kernel32.dll", "kernelbase.dll", "ntdll.dll", "user32.dll", "gdi32.dll", "gdiplus.dll", "advapi32.dll",
    "shell32.dll", "shlwapi.dll", "shcore.dll", "ole32.dll", "oleaut32.dll", "oleacc.dll", "comctl32.dll",
    "comdlg32.dll", "uxtheme.dll", "dwmapi.dll", "imm32.dll", "msimg32.dll", "usp10.dll", "propsys.dll",
    "version.dll", "winspool.drv", "setupapi.dll", "cfgmgr32.dll", "userenv.dll", "psapi.dll", "dbghelp.dll",
    "imagehlp.dll", "powrprof.dll", "wtsapi32.dll", "rpcrt4.dll", "normaliz.dll", "msi.dll", "cabinet.dll",
    "mscoree.dll",
    // C runtime
    "msvcrt.dll", "ucrtbase.dll",
    // Network
    "ws2_32.dll", "wsock32.dll", "mswsock.dll", "iphlpapi.dll", "dnsapi.dll", "winhttp.dll", "wininet.dll",
    "urlmon.dll", "netapi32.dll", "mpr.dll", "wldap32.dll",
    // Security and cryptography
    "crypt32.dll", "bcrypt.dll", "ncrypt.dll", "secur32.dll", "sspicli.dll", "wintrust.dll", "credui.dll",
    // Graphics
    "opengl32.dll", "glu32.dll", "d2d1.dll", "dwrite.dll", "dxgi.dll", "dcomp.dll", "windowscodecs.dll",
    "d3d9.dll", "d3d10.dll", "d3d10_1.dll", "d3d11.dll", "d3d12.dll", "d3dcompiler_47.dll",
    // Sound, media and input devices
    "winmm.dll", "dsound.dll", "dinput8.dll", "xinput1_4.dll", "xinput9_1_0.dll", "mfplat.dll", "mf.dll",
    "mfreadwrite.dll", "avrt.dll", "ksuser.dll", "hid.dll", "winusb.dll",
};

// API sets: virtual names the loader maps onto the libraries above.
const char* const api_set_prefixes[] = {"api-ms-win-", "ext-ms-"};

std::string lower_ascii(const std::string& text) {
    std::string lower = text;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

}  // namespace

bool is_windows_system_dll(const std::string& name) {
    std::string lower = lower_ascii(name);
    for (const char* prefix : api_set_prefixes) {
        if (lower.compare(0, std::string(prefix).size(), prefix) == 0) return true;
    }
    if (lower.find('.') == std::string::npos) lower += ".dll";
    for (const char* library : system_libraries) {
        if (lower == library) return true;
    }
    return false;
}

std::vector<std::string> windows_system_dll_names() {
    std::vector<std::string> names(std::begin(system_libraries), std::end(system_libraries));
    for (const char* prefix : api_set_prefixes) names.push_back(std::string(prefix) + "*");
    return names;
}
