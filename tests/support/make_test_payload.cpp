// Writes payloads for tests, through the launcher's own format module:
// archives the packer would never write (a file where a folder must go, no
// entries, a name too long or unsafe), and damaged containers (wrong magic,
// a frame cut short, another frame header, data after the end marker).
//
//   make_test_payload OUT [--bad-magic] [--cut N] [--no-end] [--after-end TEXT]
//                         [--window-log N] [--archive-only] NAME=FILE ...
//
// NAME=FILE adds an entry NAME (UTF-8, backslashes separate folders) with
// FILE's bytes; NAME=@N adds N zero bytes. The frame is made as the
// packer's (no content size, no checksum, window 2^27) unless --window-log
// asks for another window. --archive-only writes the bare archive, no frame.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "frames.h"
#include "ombrix-pack/common/utf8_text.h"

namespace {

struct request {
    std::string output;
    bool bad_magic = false;
    bool end_marker = true;
    bool archive_only = false;
    size_t cut = 0;
    std::string after_end;
    int window_log = payload_window_log;
    bytes archive;
};

[[noreturn]] void fail(const std::string& message) {
    fprintf(stderr, "make_test_payload: %s\n", message.c_str());
    exit(1);
}

bool read_file(const std::string& path, bytes* content) {
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    unsigned char piece[65536];
    size_t n;
    while ((n = fread(piece, 1, sizeof piece, file)) > 0) content->insert(content->end(), piece, piece + n);
    bool ok = ferror(file) == 0;
    fclose(file);
    return ok;
}

size_t number(const char* option, const char* text) {
    char* end = nullptr;
    unsigned long long value = strtoull(text, &end, 10);
    if (text[0] < '0' || text[0] > '9' || *end != 0) fail(std::string(option) + " needs a number, got '" + text + "'");
    return static_cast<size_t>(value);
}

void add_named_entry(const std::string& argument, bytes* archive) {
    const size_t equals = argument.find('=');
    const std::string source = argument.substr(equals + 1);
    std::u16string name;
    if (!utf8_to_utf16(argument.substr(0, equals), &name)) fail("entry name is not UTF-8: " + argument);
    bytes contents;
    if (!source.empty() && source[0] == '@') {
        contents.resize(number("NAME=@", source.c_str() + 1));
    } else if (!read_file(source, &contents)) {
        fail("cannot read " + source + ": " + strerror(errno));
    }
    add_entry(archive, name, contents);
}

request parse(int argc, char** argv) {
    if (argc < 2) fail("usage: make_test_payload OUT [options] NAME=FILE|NAME=@N ...");
    request r;
    r.output = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool has_value = i + 1 < argc;
        if (argument == "--bad-magic") {
            r.bad_magic = true;
        } else if (argument == "--no-end") {
            r.end_marker = false;
        } else if (argument == "--archive-only") {
            r.archive_only = true;
        } else if (argument == "--cut" && has_value) {
            r.cut = number("--cut", argv[++i]);
        } else if (argument == "--window-log" && has_value) {
            r.window_log = static_cast<int>(number("--window-log", argv[++i]));
        } else if (argument == "--after-end" && has_value) {
            r.after_end = argv[++i];
        } else if (argument.find('=') != std::string::npos && argument.rfind("--", 0) != 0) {
            add_named_entry(argument, &r.archive);
        } else {
            fail("unexpected argument '" + argument + "'");
        }
    }
    return r;
}

bytes payload_of(const request& r) {
    bytes archive = r.archive;
    if (r.end_marker) add_end_marker(&archive);
    archive.insert(archive.end(), r.after_end.begin(), r.after_end.end());
    if (r.archive_only) return archive;
    bytes frame = make_frame(archive, r.window_log);
    if (frame.empty()) fail("libzstd refuses window log " + std::to_string(r.window_log));
    if (r.cut >= frame.size()) fail("--cut " + std::to_string(r.cut) + " leaves nothing of the frame");
    frame.resize(frame.size() - r.cut);
    bytes payload = make_payload(frame);
    if (r.window_log == payload_window_log && !payload_has_frame_header(payload.data(), payload.size()))
        fail("libzstd wrote a frame header other than the packer's");
    // "QVX": the magic with its last byte changed.
    if (r.bad_magic) payload[payload_magic_size - 1] = 'X';
    return payload;
}

}  // namespace

int main(int argc, char** argv) {
    const request r = parse(argc, argv);
    const bytes payload = payload_of(r);
    FILE* file = fopen(r.output.c_str(), "wb");
    bool ok = file != nullptr && fwrite(payload.data(), 1, payload.size(), file) == payload.size();
    if (file != nullptr && fclose(file) != 0) ok = false;
    if (!ok) {
        remove(r.output.c_str());
        fail("cannot write " + r.output);
    }
    return 0;
}
