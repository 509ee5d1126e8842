/*
 * Helpers for the image tests, built on standard I/O and POSIX popen. Commands run through the
 * shell with their output captured, and arguments are single-quoted. Files are read and written
 * whole in binary mode. Reports are scanned line by line for "key: value" lines or for the
 * manifest block. inspect combines shell_word and run_command to run the inspector on one path.
 */
#include "tests/image/test_support.h"

#include <stdio.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

void run_command(const std::string& command, std::string* output, int* exit_code) {
    output->clear();
    *exit_code = -1;
    // The parentheses make 2>&1 apply to the whole command, even one joined with pipes or
    // semicolons.
    std::string joined = "(" + command + ") 2>&1";
    FILE* pipe = popen(joined.c_str(), "r");
    if (!pipe) return;
    char buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output->append(buffer, got);
    int status = pclose(pipe);
    // A command killed by a signal, or a failed pclose, leaves the -1 set at the start.
    if (status != -1 && WIFEXITED(status)) *exit_code = WEXITSTATUS(status);
}

std::string shell_word(const std::string& text) {
    std::string out = "'";
    // Each quote ends the quoting, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string read_file(const std::string& path) {
    std::string bytes;
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return bytes;
    char buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
    fclose(file);
    return bytes;
}

bool write_file(const std::string& path, const std::string& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && ok;
}

std::vector<std::string> report_values(const std::string& report, const std::string& key) {
    std::vector<std::string> values;
    std::string prefix = key + ": ";
    size_t start = 0;
    while (start < report.size()) {
        size_t end = report.find('\n', start);
        if (end == std::string::npos) end = report.size();
        std::string line = report.substr(start, end - start);
        // A line shorter than prefix compares unequal, so it is skipped.
        if (line.compare(0, prefix.size(), prefix) == 0) values.push_back(line.substr(prefix.size()));
        start = end + 1;
    }
    return values;
}

std::string report_manifest(const std::string& report) {
    size_t begin = report.find("\nmanifest-begin\n");
    size_t end = report.find("\nmanifest-end\n");
    if (begin == std::string::npos || end == std::string::npos || end < begin) return "";
    // 16 is the length of "\nmanifest-begin\n". The length keeps the line break before
    // "manifest-end", so the block ends in a newline, and markers with nothing between them give
    // "".
    return report.substr(begin + 16, end + 1 - (begin + 16));
}

std::string inspect(const std::string& path) {
    std::string output;
    int exit_code;
    run_command(shell_word(OMBRIX_PE_INSPECT) + " " + shell_word(path), &output, &exit_code);
    EXPECT_EQ(exit_code, 0) << output;
    return output;
}
