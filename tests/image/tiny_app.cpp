// A GUI program that carries the launcher's resources and exits 0 only when
// Windows (here Wine) accepts them: the manifest's Common-Controls 6
// dependency is active, and the icon group resolves each of its nine sizes
// to its own image, which then decodes (the 256 one is PNG). Other exit
// codes tell which check failed.
#include <windows.h>

static const int icon_sizes[9] = {16, 24, 32, 48, 64, 72, 96, 128, 256};

static int check_manifest() {
    ACTCTX_SECTION_KEYED_DATA data;
    ZeroMemory(&data, sizeof data);
    data.cbSize = sizeof data;
    // Only an applied manifest redirects comctl32 to its version 6.
    BOOL found = FindActCtxSectionStringW(0, NULL, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, L"comctl32.dll", &data);
    return found ? 0 : 10;
}

static int check_icons(HINSTANCE instance) {
    HRSRC group_info = FindResourceW(instance, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14));
    HGLOBAL group = group_info ? LoadResource(instance, group_info) : NULL;
    BYTE* group_bits = group ? (BYTE*)LockResource(group) : NULL;
    if (!group_bits) return 20;
    for (int i = 0; i < 9; ++i) {
        int size = icon_sizes[i];
        int id = LookupIconIdFromDirectoryEx(group_bits, TRUE, size, size, LR_DEFAULTCOLOR);
        if (id != i + 1) return 30 + i;
        HRSRC image_info = FindResourceW(instance, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(3));
        HGLOBAL image = image_info ? LoadResource(instance, image_info) : NULL;
        BYTE* bits = image ? (BYTE*)LockResource(image) : NULL;
        if (!bits) return 40 + i;
        HICON icon = CreateIconFromResourceEx(bits, SizeofResource(instance, image_info), TRUE, 0x00030000, size,
                                              size, LR_DEFAULTCOLOR);
        if (!icon) return 50 + i;
        DestroyIcon(icon);
    }
    return 0;
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int failed = check_manifest();
    return failed ? failed : check_icons(instance);
}
