// The queue between the decoding thread and the writers: every file whole
// and created in archive order whatever the number of writers and however
// small the queue, its bound held, and its shutdown after a failure or a
// walk cut short, with nobody left waiting. Run natively under ASan and
// UBSan too (scripts/sanitize.sh).
#include <string.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "payload/write_queue.h"
#include "test_text.h"

namespace {

enum { piece_size = 16 };

struct written_file {
    std::string bytes;
    piece_result end = piece_ready;
};

// What writers saw: files in the order they were created, and their bytes.
struct disk {
    std::mutex lock;
    std::vector<std::string> created;
    std::vector<written_file> files;
    // A name whose creation fails, and one whose writing fails.
    std::string refuse_create;
    std::string refuse_write;
};

std::string narrow_name(const unit16* name) {
    return narrow(text16(name));
}

void write_files(write_queue* q, disk* d) {
    while (queued_file* file = queue_take_file(q)) {
        const std::string name = narrow_name(file->name);
        written_file out;
        bool open = false;
        if (queue_wait_turn(q, file)) {
            open = name != d->refuse_create;
            if (open) {
                std::lock_guard<std::mutex> hold(d->lock);
                d->created.push_back(name);
            }
            if (!open) queue_fail(q, file, {report_open_failed, 0});
            queue_pass_turn(q);
        }
        const unsigned char* bytes = nullptr;
        size_t n = 0;
        while ((out.end = queue_next_piece(q, file, &bytes, &n)) == piece_ready) {
            EXPECT_TRUE(open);
            EXPECT_LE(n, size_t(piece_size));
            if (name == d->refuse_write) queue_fail(q, file, {report_unpack_failed, 112});
            out.bytes.append(reinterpret_cast<const char*>(bytes), n);
            queue_release_piece(q, bytes);
        }
        if (open) {
            std::lock_guard<std::mutex> hold(d->lock);
            d->files.resize(std::max(d->files.size(), static_cast<size_t>(file->entry + 1)));
            d->files[file->entry] = out;
        }
        queue_finish_file(q, file);
    }
}

// File i is named "f<i>" and holds sizes[i] bytes of (i + k) % 251.
std::string contents_of(size_t i, size_t size) {
    std::string bytes;
    for (size_t k = 0; k < size; ++k) bytes += static_cast<char>((i + k) % 251);
    return bytes;
}

// The decoding thread's side: publishes the files, hands their contents
// over in pieces; stops where the queue says so, or inside file cut_in
// after its first piece. Returns how many files it began.
size_t decode_files(write_queue* q, const std::vector<size_t>& sizes, size_t cut_in = SIZE_MAX) {
    for (size_t i = 0; i < sizes.size(); ++i) {
        if (!queue_begin_file(q, t16(("f" + std::to_string(i)).c_str()).c_str())) return i;
        const std::string bytes = contents_of(i, sizes[i]);
        for (size_t at = 0; at < bytes.size(); at += piece_size) {
            unsigned char* piece = queue_claim_piece(q);
            if (piece == nullptr) return i + 1;
            size_t n = std::min(size_t(piece_size), bytes.size() - at);
            memcpy(piece, bytes.data() + at, n);
            queue_add_piece(q, n);
            if (i == cut_in) return i + 1;
        }
        queue_end_file(q);
    }
    return sizes.size();
}

// Runs a whole extraction: writers threads, the decoding on this thread.
size_t run(write_queue* q, disk* d, int writers, const std::vector<size_t>& sizes, size_t cut_in = SIZE_MAX) {
    std::vector<std::thread> threads;
    for (int i = 0; i < writers; ++i) threads.emplace_back(write_files, q, d);
    size_t begun = decode_files(q, sizes, cut_in);
    queue_close(q);
    for (std::thread& t : threads) t.join();
    return begun;
}

std::vector<size_t> mixed_sizes(size_t count) {
    std::vector<size_t> sizes;
    for (size_t i = 0; i < count; ++i) sizes.push_back(i % 7 == 3 ? 40 * piece_size + 5 : (i * 13) % 50);
    return sizes;
}

}  // namespace

TEST(write_queue, every_file_whole_and_created_in_archive_order) {
    struct row {
        int writers;
        uint32_t slots, pieces;
    } rows[] = {{1, 1, 1}, {2, 3, 2}, {4, 2, 5}, {4, 64, 64}, {8, 5, 3}};
    const std::vector<size_t> sizes = mixed_sizes(300);
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.writers << " writers, " << r.slots << " slots, " << r.pieces << " pieces");
        write_queue q;
        ASSERT_TRUE(queue_open(&q, r.slots, r.pieces, piece_size));
        disk d;
        EXPECT_EQ(run(&q, &d, r.writers, sizes), sizes.size());
        ASSERT_EQ(d.created.size(), sizes.size());
        ASSERT_EQ(d.files.size(), sizes.size());
        for (size_t i = 0; i < sizes.size(); ++i) {
            EXPECT_EQ(d.created[i], "f" + std::to_string(i));
            EXPECT_EQ(d.files[i].bytes, contents_of(i, sizes[i]));
            EXPECT_EQ(d.files[i].end, contents_whole);
        }
        write_failure failure;
        unit16 name[entry_name_capacity];
        EXPECT_FALSE(queue_first_failure(&q, &failure, name));
        queue_free(&q);
    }
}

// The decoding thread waits while every piece is handed over and unwritten,
// and while every slot holds a file not yet finished, and goes on as soon as
// a writer gives one back.
TEST(write_queue, holds_the_decoding_thread_to_its_bound) {
    write_queue q;
    ASSERT_TRUE(queue_open(&q, 2, 2, piece_size));
    ASSERT_TRUE(queue_begin_file(&q, t16("a").c_str()));
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(queue_claim_piece(&q), nullptr);
        queue_add_piece(&q, piece_size);
    }
    std::atomic<bool> claimed{false};
    std::thread third([&] {
        unsigned char* piece = queue_claim_piece(&q);
        EXPECT_NE(piece, nullptr);
        claimed = true;
        queue_add_piece(&q, 1);
        queue_end_file(&q);
        EXPECT_TRUE(queue_begin_file(&q, t16("b").c_str()));
        queue_end_file(&q);
        // Both slots in use: the third file waits for the first's writer.
        EXPECT_TRUE(queue_begin_file(&q, t16("c").c_str()));
        queue_end_file(&q);
        claimed = false;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(!claimed);
    queued_file* a = queue_take_file(&q);
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(queue_wait_turn(&q, a));
    queue_pass_turn(&q);
    const unsigned char* bytes = nullptr;
    size_t n = 0;
    ASSERT_EQ(queue_next_piece(&q, a, &bytes, &n), piece_ready);
    queue_release_piece(&q, bytes);
    while (!claimed) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(claimed) << "the third file was published while both slots were taken";
    for (piece_result r; (r = queue_next_piece(&q, a, &bytes, &n)) != contents_whole;) {
        ASSERT_EQ(r, piece_ready);
        queue_release_piece(&q, bytes);
    }
    queue_finish_file(&q, a);
    third.join();
    EXPECT_FALSE(claimed);
    queue_close(&q);
    disk d;
    write_files(&q, &d);
    ASSERT_EQ(d.created, (std::vector<std::string>{"b", "c"}));
    queue_free(&q);
}

// A failure anywhere: the first in archive order is the one kept, files
// before it are written whole, the decoding thread stops, nobody waits for
// ever. Failing files early and late, by creation and by writing.
TEST(write_queue, keeps_the_first_failure_in_archive_order_and_stops) {
    struct row {
        const char* refuse_create;
        const char* refuse_write;
        const char* reported;
        report which;
    } rows[] = {
        {"f0", "", "f0", report_open_failed},
        {"f200", "", "f200", report_open_failed},
        {"", "f3", "f3", report_unpack_failed},
        {"", "f251", "f251", report_unpack_failed},
        // The later file fails first (its writer is quicker); the earlier
        // one's failure is the one reported.
        {"f120", "f10", "f10", report_unpack_failed},
        {"f10", "f120", "f10", report_open_failed},
    };
    const std::vector<size_t> sizes = mixed_sizes(300);
    for (const row& r : rows) {
        for (int writers : {1, 3}) {
            SCOPED_TRACE(testing::Message() << r.reported << ", " << writers << " writers");
            write_queue q;
            ASSERT_TRUE(queue_open(&q, 4, 6, piece_size));
            disk d;
            d.refuse_create = r.refuse_create;
            d.refuse_write = r.refuse_write;
            size_t begun = run(&q, &d, writers, sizes);
            write_failure failure;
            unit16 name[entry_name_capacity];
            ASSERT_TRUE(queue_first_failure(&q, &failure, name));
            EXPECT_EQ(narrow_name(name), r.reported);
            EXPECT_EQ(failure.which, r.which);
            size_t failed = std::stoul(std::string(r.reported).substr(1));
            EXPECT_LT(begun, sizes.size()) << "the decoding thread went on";
            // A file that can't be created is known before the next one's
            // turn: nothing after it is made.
            if (r.which == report_open_failed)
                EXPECT_EQ(d.created.size(), failed) << "files made after the one that failed";
            for (size_t i = 0; i < failed; ++i) {
                ASSERT_LT(i, d.files.size());
                EXPECT_EQ(d.files[i].bytes, contents_of(i, sizes[i])) << "f" << i;
            }
            queue_free(&q);
        }
    }
}

// The walk stops inside a file (damaged data): the writer ends it where its
// contents stop, and no one waits for the rest.
TEST(write_queue, ends_a_file_cut_short_where_its_contents_stop) {
    for (int writers : {1, 4}) {
        write_queue q;
        ASSERT_TRUE(queue_open(&q, 8, 8, piece_size));
        disk d;
        std::vector<size_t> sizes = mixed_sizes(20);
        EXPECT_EQ(run(&q, &d, writers, sizes, 10), 11u);
        ASSERT_EQ(d.files.size(), 11u);
        EXPECT_EQ(d.files[10].end, contents_cut);
        EXPECT_EQ(d.files[10].bytes, contents_of(10, sizes[10]).substr(0, piece_size));
        EXPECT_EQ(d.files[9].end, contents_whole);
        queue_free(&q);
    }
}
