// A link to a folder, for the tests of what the launcher does with links.
#pragma once
#include <string>

// Makes top\link, a symbolic link to the folder "outside" beside top. Wine
// differs: its CreateSymbolicLinkW succeeds and makes nothing, so there the
// link is a Unix symbolic link, made with ln (Wine starts Unix programs
// too), which Wine lists as a directory reparse point as Windows does its
// own links. True once the link is there.
bool make_folder_link(const std::wstring& top);

// Removes top\link itself (under Wine with rm): true once it is gone.
bool remove_folder_link(const std::wstring& top);
