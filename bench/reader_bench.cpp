// Reader benchmark: decodes a payload through the launcher's stream reader in
// the launcher's own pattern (2-byte name units, 8-byte sizes, 32 KiB content
// pieces) and through a plain ZSTD_decompressStream loop over the same frame,
// alternating the two, and prints the medians and their ratio. Built natively
// and for Windows (run under Wine) from this one source.
//
//     reader_bench PAYLOAD [REPETITIONS]
//
// Lines starting with "bench:" are for scripts/bench.sh.
#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "archive_walk.h"
#include "bench_clock.h"
#include "payload/stream_reader.h"

// The plain loop's output buffer: ZSTD_DStreamOutSize().
enum { plain_output_size = 131072, default_repetitions = 5 };

static unsigned char plain_output[plain_output_size];

// Decodes the whole frame into a discarded buffer; returns the decoded size,
// or -1 on a decoder error.
static long long plain_decode(const payload_file& payload) {
    ZSTD_DCtx* context = ZSTD_createDCtx();
    ZSTD_inBuffer input = {payload.frame, payload.frame_size, 0};
    long long total = 0;
    for (;;) {
        ZSTD_outBuffer output = {plain_output, plain_output_size, 0};
        size_t result = ZSTD_decompressStream(context, &output, &input);
        if (ZSTD_isError(result)) {
            total = -1;
            break;
        }
        total += static_cast<long long>(output.pos);
        if (result == 0) break;
        if (input.pos == input.size && output.pos < output.size) {
            total = -1;
            break;
        }
    }
    ZSTD_freeDCtx(context);
    return total;
}

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: reader_bench PAYLOAD [REPETITIONS]\n");
        return 2;
    }
    int repetitions = argc == 3 ? atoi(argv[2]) : default_repetitions;
    if (repetitions < 1) {
        fprintf(stderr, "error: repetitions must be at least 1, not '%s'\n", argv[2]);
        return 2;
    }
    payload_file payload;
    if (!load_payload_file(argv[1], &payload)) return 1;

    std::vector<double> reader_times, plain_times;
    walk_totals totals = {0, 0};
    long long decoded = 0;
    for (int i = 0; i < repetitions; ++i) {
        // Alternating the order spreads drift (frequency, page cache) over both.
        for (int k = 0; k < 2; ++k) {
            bool reader_turn = (k == 0) == (i % 2 == 0);
            double start = bench_now();
            if (reader_turn) {
                if (!walk_archive(payload, nullptr, &totals)) {
                    fprintf(stderr, "error: the launcher's reader failed on '%s'\n", argv[1]);
                    return 1;
                }
                reader_times.push_back(bench_now() - start);
            } else {
                decoded = plain_decode(payload);
                if (decoded < 0) {
                    fprintf(stderr, "error: the plain decode loop failed on '%s'\n", argv[1]);
                    return 1;
                }
                plain_times.push_back(bench_now() - start);
            }
        }
    }
    double reader = median_of(reader_times), plain = median_of(plain_times);
    printf("payload: %llu bytes compressed, %lld bytes decoded, %llu entries, %llu content bytes\n", (unsigned long long)payload.size,
           decoded, totals.entries, totals.content_bytes);
    printf("%d repetitions; medians:\n", repetitions);
    printf("  launcher reader   %9.1f ms  (%.0f MB/s decoded)\n", reader * 1e3, decoded / reader / 1e6);
    printf("  plain zstd loop   %9.1f ms  (%.0f MB/s decoded)\n", plain * 1e3, decoded / plain / 1e6);
    printf("  ratio reader/plain %.3f  (goal: at most 1.05)\n", reader / plain);
    printf("bench: reader_ms=%.1f plain_ms=%.1f ratio=%.4f entries=%llu decoded=%lld repetitions=%d\n", reader * 1e3,
           plain * 1e3, reader / plain, totals.entries, decoded, repetitions);
    free(payload.bytes);
    return 0;
}
