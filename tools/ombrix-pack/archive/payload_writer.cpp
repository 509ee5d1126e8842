#include "ombrix-pack/archive/payload_writer.h"

#include <errno.h>
#include <stdint.h>
#include <string.h>

#define ZSTD_STATIC_LINKING_ONLY  // ZSTD_getCParams, ZSTD_estimateCCtxSize_usingCParams, ZSTD_getFrameProgression
#include <zstd.h>

#include "ombrix-pack/common/text_units.h"
#include "ombrix-pack/common/utf8_text.h"
#include "ombrix-pack/host/host_files.h"
#include "ombrix-pack/host/progress.h"
#include "ombrix-pack/host/report.h"
#include "payload/archive_format.h"

namespace {

const size_t read_piece_size = 1 << 20;

// The packer stays below 1 GiB of memory whatever it packs. The compressor
// takes nearly all of it, and its needs are fixed by the settings, never by
// the input: jobs of a fixed size (so that no job buffers a large part of a
// large input, which the default, four windows, would), the window, and per
// worker its job's buffers and the match finder's tables. Measured
// (docs/performance.md), those come to about the figures below; the
// workers are as many as were asked for and fit.
const int job_size = 32 << 20;
const uint64_t compressor_budget = uint64_t(900) << 20;
const uint64_t shared_bytes = uint64_t(260) << 20;  // the window's buffers, the first job, the program
const uint64_t worker_bytes = uint64_t(3) * job_size;  // a job's input, overlap and output

// Before a job, its worker indexes the data just before it (the overlap),
// so that the job's first matches can reach back. zstd sizes the overlap
// by the level's strategy, and from level 13 on it is 16 to 32 MiB before
// each of our 32 MiB jobs: at level 19 a worker indexed half as much again
// as it compressed, and 2 threads took 1.3 times the zstd tool's time (whose
// jobs are 64 MiB). 6 is zstd's own choice for levels 1 to 12; for every
// level it gives 2 MiB at level 19, costs the payload under 0.1 %, and the
// bytes still depend on the level alone.
const int overlap_log = 6;

// Above level 20 zstd's tables alone would take 330 to 650 MB a worker;
// those levels keep their search but use level 20's tables.
const unsigned most_chain_log = 25;
const unsigned most_hash_log = 23;

struct frame_writer {
    int fd;
    ZSTD_CCtx* context;
    std::vector<unsigned char> out;
    uint64_t frame_size;
    uint64_t most_frame_size;  // 0: no bound
    bool too_big;
};

ZSTD_compressionParameters level_parameters(int level) {
    ZSTD_compressionParameters parameters = ZSTD_getCParams(level, 0, 0);
    parameters.windowLog = payload_window_log;
    if (parameters.chainLog > most_chain_log) parameters.chainLog = most_chain_log;
    if (parameters.hashLog > most_hash_log) parameters.hashLog = most_hash_log;
    return parameters;
}

bool write_out(int fd, const void* data, size_t n) {
    if (write_all(fd, data, n)) return true;
    report_error("cannot write the output: %s", strerror(errno));
    return false;
}

bool set_parameter(ZSTD_CCtx* context, ZSTD_cParameter parameter, int value, const char* what) {
    size_t result = ZSTD_CCtx_setParameter(context, parameter, value);
    if (ZSTD_isError(result)) {
        report_error("libzstd refuses %s = %d: %s", what, value, ZSTD_getErrorName(result));
        return false;
    }
    return true;
}

// The window is fixed at 2^27 and no size, checksum or dictionary id goes
// in the header, so the frame always starts with payload_frame_header. The
// bytes depend on the level alone: the job size is fixed, and the worker
// count never changes them.
bool configure(ZSTD_CCtx* context, const payload_settings& settings) {
    const ZSTD_compressionParameters parameters = level_parameters(settings.level);
    return set_parameter(context, ZSTD_c_compressionLevel, settings.level, "the level") &&
           set_parameter(context, ZSTD_c_windowLog, payload_window_log, "the window log") &&
           set_parameter(context, ZSTD_c_chainLog, static_cast<int>(parameters.chainLog), "the chain log") &&
           set_parameter(context, ZSTD_c_hashLog, static_cast<int>(parameters.hashLog), "the hash log") &&
           set_parameter(context, ZSTD_c_contentSizeFlag, 0, "the content size flag") &&
           set_parameter(context, ZSTD_c_checksumFlag, 0, "the checksum flag") &&
           set_parameter(context, ZSTD_c_dictIDFlag, 0, "the dictionary id flag") &&
           set_parameter(context, ZSTD_c_nbWorkers, payload_workers(settings), "the worker count") &&
           set_parameter(context, ZSTD_c_jobSize, job_size, "the job size") &&
           set_parameter(context, ZSTD_c_overlapLog, overlap_log, "the overlap log");
}

// The payload so far, with its magic and trailer, would not fit the bound.
// The progress line counts what the compressor has worked through, not
// what was read: its workers take in a whole job before compressing it, so
// reading runs ahead, and the end of the frame is where the time goes.
void show_progress(const frame_writer& writer) {
    progress_compressed(ZSTD_getFrameProgression(writer.context).consumed);
}

bool grew_too_big(frame_writer* writer) {
    if (writer->most_frame_size == 0 || writer->frame_size <= writer->most_frame_size) return false;
    writer->too_big = true;
    return true;
}

// Feeds bytes with ZSTD_e_continue only: ending on the first call would let
// libzstd learn the size and shrink the window below 2^27.
bool feed(frame_writer* writer, const void* data, size_t n) {
    ZSTD_inBuffer input = {data, n, 0};
    while (input.pos < input.size) {
        ZSTD_outBuffer output = {writer->out.data(), writer->out.size(), 0};
        size_t result = ZSTD_compressStream2(writer->context, &output, &input, ZSTD_e_continue);
        if (ZSTD_isError(result)) {
            report_error("compression failed: %s", ZSTD_getErrorName(result));
            return false;
        }
        if (!write_out(writer->fd, output.dst, output.pos)) return false;
        writer->frame_size += output.pos;
        if (grew_too_big(writer)) return false;
        show_progress(*writer);
    }
    return true;
}

bool end_frame(frame_writer* writer) {
    ZSTD_inBuffer input = {nullptr, 0, 0};
    for (;;) {
        ZSTD_outBuffer output = {writer->out.data(), writer->out.size(), 0};
        size_t remaining = ZSTD_compressStream2(writer->context, &output, &input, ZSTD_e_end);
        if (ZSTD_isError(remaining)) {
            report_error("compression failed: %s", ZSTD_getErrorName(remaining));
            return false;
        }
        if (!write_out(writer->fd, output.dst, output.pos)) return false;
        writer->frame_size += output.pos;
        if (grew_too_big(writer)) return false;
        show_progress(*writer);
        if (remaining == 0) return true;
    }
}

bool feed_entry_header(frame_writer* writer, const pack_entry& entry) {
    std::vector<unsigned char> header(archive_entry_header_size(entry.name.size()));
    put_archive_entry_header(as_units(entry.name.data()), entry.name.size(), entry.size, header.data());
    return feed(writer, header.data(), header.size());
}

bool feed_content(frame_writer* writer, const pack_entry& entry, std::vector<unsigned char>* piece) {
    const std::string shown = printable_path(entry.path);
    const int fd = open_for_reading(entry.path);
    if (fd < 0) {
        report_error("cannot read %s: %s", shown.c_str(), strerror(errno));
        return false;
    }
    uint64_t left = entry.size;
    bool ok = true;
    // One byte past the listed size is asked for, to notice a file that grew.
    for (;;) {
        size_t want = left >= piece->size() ? piece->size() : static_cast<size_t>(left == 0 ? 1 : left);
        size_t got = 0;
        if (!read_some(fd, piece->data(), want, &got)) {
            report_error("cannot read %s: %s", shown.c_str(), strerror(errno));
            ok = false;
            break;
        }
        if (got > left || (got == 0 && left > 0)) {
            report_error("%s changed size while it was packed", shown.c_str());
            ok = false;
            break;
        }
        if (got == 0) break;
        left -= static_cast<uint64_t>(got);
        if (!feed(writer, piece->data(), static_cast<size_t>(got))) {
            ok = false;
            break;
        }
    }
    close_file(fd);
    return ok;
}

bool feed_archive(frame_writer* writer, const std::vector<pack_entry>& entries) {
    std::vector<unsigned char> piece(read_piece_size);
    for (const pack_entry& entry : entries) {
        if (!feed_entry_header(writer, entry)) return false;
        const bool fed = entry.in_memory ? feed(writer, entry.content.data(), entry.content.size())
                                         : feed_content(writer, entry, &piece);
        if (!fed) return false;
    }
    return feed(writer, archive_end_marker, sizeof archive_end_marker);
}

}  // namespace

int payload_workers(const payload_settings& settings) {
    const uint64_t per_worker = worker_bytes + ZSTD_estimateCCtxSize_usingCParams(level_parameters(settings.level));
    const uint64_t fitting = (compressor_budget - shared_bytes) / per_worker;
    const int most = fitting < 1 ? 1 : static_cast<int>(fitting);
    return settings.threads < 1 ? 1 : settings.threads < most ? settings.threads : most;
}

payload_write_result write_payload(int fd, const std::vector<pack_entry>& entries, const payload_settings& settings,
                                   uint64_t most_bytes) {
    const uint64_t container = sizeof payload_magic + payload_trailer_size;
    frame_writer writer = {fd, ZSTD_createCCtx(), std::vector<unsigned char>(ZSTD_CStreamOutSize()), 0,
                           most_bytes == 0 ? 0 : most_bytes > container ? most_bytes - container : 1, false};
    if (writer.context == nullptr) {
        report_error("out of memory for the compressor");
        return payload_write_failed;
    }
    bool ok = configure(writer.context, settings) && write_out(fd, payload_magic, sizeof payload_magic) &&
              feed_archive(&writer, entries);
    ok = ok && end_frame(&writer);
    ZSTD_freeCCtx(writer.context);
    if (writer.too_big) return payload_too_big;
    if (!ok) return payload_write_failed;
    unsigned char trailer[payload_trailer_size];
    put_payload_trailer(sizeof payload_magic + writer.frame_size, trailer);
    return write_out(fd, trailer, sizeof trailer) ? payload_written : payload_write_failed;
}
