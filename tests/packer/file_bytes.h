// The whole of a file, for tests that compare what was written.
#pragma once
#include <stdio.h>

#include <string>

// Empty when the file cannot be read.
inline std::string file_bytes(const std::string& path) {
    std::string bytes;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr) return bytes;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
    fclose(file);
    return bytes;
}
