// The queue between the decoding thread and the writers, and the writers'
// loop that ships (payload/queued_writer.h) over a disk of the test's own:
// every file whole and created in archive order whatever the number of
// writers and however small the queue, its bound held, and its shutdown
// after a failure or a walk cut short, with nobody left waiting. The test
// holds the moments it looks at (a file's creation, a failing write) in
// the disk's operations. Run natively under ASan and UBSan, and under
// ThreadSanitizer (scripts/sanitize.sh).
#include <string.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "payload/queued_writer.h"
#include "payload/write_queue.h"
#include "test_text.h"

namespace {

enum { piece_size = 16 };
// However loaded the machine, a whole run of the small queues here ends in
// well under this; a writer or decoder that never returns fails the test
// binary then instead of at CTest's time-out.
const auto run_deadline = std::chrono::seconds(30);
// How long a held operation waits for what it waits for, at most.
const auto hold_deadline = std::chrono::seconds(15);

struct written_file {
    std::string bytes;
    piece_result end = piece_ready;
    bool exists = false;  // created and not removed
    bool closed = false;
    bool flushed_by_writer = false;  // a writer thread, not a flusher, flushed it
};

// What writers saw: files in the order they were created, and their bytes.
struct disk {
    std::mutex lock;
    std::vector<std::string> created;
    std::vector<written_file> files;
    std::vector<std::string> removed;
    // A name whose creation fails, names whose writing fails, a name whose
    // flush fails.
    std::string refuse_create;
    std::vector<std::string> refuse_write;
    std::string refuse_flush;
    // Called with the file's name first thing in its creation, and in each
    // write: where a test holds a moment.
    std::function<void(const std::string&)> before_create;
    std::function<void(const std::string&)> before_write;
    // Called with the file's name first thing in a flush.
    std::function<void(const std::string&)> before_flush;
    write_queue* queue = nullptr;
    std::mutex writers_lock;
    std::vector<std::thread::id> writers;  // the writer threads' ids
    std::atomic<int> turn_faults{0};  // files created outside their turn
};

std::string narrow_name(const unit16* name) {
    return narrow(text16(name));
}

// The entry of "f<i>" is i; other names (a test's own few) have none.
const size_t no_entry = SIZE_MAX;
size_t entry_of(const std::string& name) {
    if (name.size() < 2 || name[0] != 'f' || name.find_first_not_of("0123456789", 1) != std::string::npos)
        return no_entry;
    return std::stoul(name.substr(1));
}

struct fake_file {
    size_t entry;
    std::string name;
};

// Each file is created in its turn: nobody has passed the turn on yet.
void check_turn(disk* d, size_t entry) {
    sync_acquire(&d->queue->lock);
    bool in_turn = d->queue->turn == entry;
    sync_release(&d->queue->lock);
    if (!in_turn) ++d->turn_faults;
}

void* create_file(void* context, const unit16* name, write_failure* failure) {
    disk* d = static_cast<disk*>(context);
    const std::string n = narrow_name(name);
    if (entry_of(n) != no_entry) check_turn(d, entry_of(n));
    if (d->before_create) d->before_create(n);
    if (n == d->refuse_create) {
        *failure = {report_open_failed, 0};
        return nullptr;
    }
    std::lock_guard<std::mutex> hold(d->lock);
    size_t entry = entry_of(n) != no_entry ? entry_of(n) : d->created.size();
    d->created.push_back(n);
    d->files.resize(std::max(d->files.size(), entry + 1));
    d->files[entry] = written_file();
    d->files[entry].exists = true;
    return new fake_file{entry, n};
}

bool write_file(void* context, void* handle, const unsigned char* bytes, size_t n, write_failure* failure) {
    disk* d = static_cast<disk*>(context);
    fake_file* file = static_cast<fake_file*>(handle);
    EXPECT_NE(file, nullptr) << "a piece for a file that was not created";
    if (file == nullptr) return false;
    EXPECT_LE(n, size_t(piece_size));
    if (d->before_write) d->before_write(file->name);
    if (std::find(d->refuse_write.begin(), d->refuse_write.end(), file->name) != d->refuse_write.end()) {
        *failure = {report_unpack_failed, 112};
        return false;
    }
    std::lock_guard<std::mutex> hold(d->lock);
    d->files[file->entry].bytes.append(reinterpret_cast<const char*>(bytes), n);
    return true;
}

bool is_writer_thread(disk* d) {
    std::lock_guard<std::mutex> hold(d->writers_lock);
    return std::find(d->writers.begin(), d->writers.end(), std::this_thread::get_id()) != d->writers.end();
}

// The disk is durable: a file is flushed exactly when its contents are whole.
bool close_file(void* context, void* handle, bool flush, write_failure* failure) {
    disk* d = static_cast<disk*>(context);
    fake_file* file = static_cast<fake_file*>(handle);
    if (flush && d->before_flush) d->before_flush(file->name);
    bool refused = flush && file->name == d->refuse_flush;
    {
        std::lock_guard<std::mutex> hold(d->lock);
        d->files[file->entry].end = flush ? contents_whole : contents_cut;
        d->files[file->entry].closed = true;
        d->files[file->entry].flushed_by_writer = flush && is_writer_thread(d);
    }
    delete file;
    if (refused) *failure = {report_unpack_failed, 1117};
    return !refused;
}

void remove_file(void* context, const unit16* name) {
    disk* d = static_cast<disk*>(context);
    const std::string n = narrow_name(name);
    std::lock_guard<std::mutex> hold(d->lock);
    d->removed.push_back(n);
    size_t entry = entry_of(n);
    EXPECT_NE(entry, no_entry) << n;
    EXPECT_TRUE(entry < d->files.size() && d->files[entry].exists) << n << " removed, never created";
    if (entry < d->files.size()) d->files[entry].exists = false;
}

file_operations operations_of(disk* d) {
    return {create_file, write_file, close_file, nullptr, nullptr, remove_file, d, true};
}

// Needs d->queue set to q.
void write_files(write_queue* q, disk* d) {
    {
        std::lock_guard<std::mutex> hold(d->writers_lock);
        d->writers.push_back(std::this_thread::get_id());
    }
    const file_operations files = operations_of(d);
    write_queued_files(q, &files);
}

void flush_files(write_queue* q, disk* d) {
    const file_operations files = operations_of(d);
    flush_queued_files(q, &files);
}

// Waits, at most hold_deadline, until condition holds; true when it does.
bool wait_until(const std::function<bool()>& condition) {
    auto deadline = std::chrono::steady_clock::now() + hold_deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

uint64_t failed_entry_of(write_queue* q) {
    sync_acquire(&q->lock);
    uint64_t failed = q->failed_entry;
    sync_release(&q->lock);
    return failed;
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

// Threads that must all end by the deadline: one that does not is a hang,
// and the test binary ends at once with a message rather than waiting.
struct bounded_threads {
    std::mutex lock;
    std::condition_variable ended;
    int running = 0;
    std::vector<std::thread> threads;

    void start(std::function<void()> body) {
        {
            std::lock_guard<std::mutex> hold(lock);
            ++running;
        }
        threads.emplace_back([this, body] {
            body();
            std::lock_guard<std::mutex> hold(lock);
            --running;
            ended.notify_all();
        });
    }
    void join(const char* what) {
        std::unique_lock<std::mutex> hold(lock);
        if (!ended.wait_for(hold, run_deadline, [this] { return running == 0; })) {
            fprintf(stderr, "%s: %d thread(s) still running after %d s: a hang\n", what, running,
                    static_cast<int>(run_deadline.count()));
            fflush(stderr);
            std::abort();
        }
        hold.unlock();
        for (std::thread& t : threads) t.join();
        threads.clear();
    }
};

// Runs a whole extraction: writers threads, the decoding on a thread of
// its own, and flushers threads once the writers run, all bounded; the
// flushing is closed once every writer has returned, as
// payload/extract.cpp does. Returns how many files the decoding began.
size_t run(write_queue* q, disk* d, int writers, const std::vector<size_t>& sizes, size_t cut_in = SIZE_MAX,
           int flushers = 0) {
    d->queue = q;
    bounded_threads threads, flushing;
    for (int i = 0; i < writers; ++i) threads.start([q, d] { write_files(q, d); });
    for (int i = 0; i < flushers; ++i) flushing.start([q, d] { flush_files(q, d); });
    if (flushers > 0) queue_start_flushing(q);
    size_t begun = 0;
    threads.start([&] {
        begun = decode_files(q, sizes, cut_in);
        queue_close(q);
    });
    threads.join("an extraction");
    queue_close_flushing(q);
    flushing.join("the flushers");
    EXPECT_EQ(0, d->turn_faults.load()) << "files created before an earlier one's creation was over";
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
        int flushers;
    } rows[] = {{1, 1, 1, 0}, {2, 3, 2, 0}, {4, 2, 5, 0}, {4, 64, 64, 0}, {8, 5, 3, 0},
                {1, 1, 1, 1}, {2, 3, 2, 4}, {2, 64, 64, 4}, {4, 5, 3, 2}};
    const std::vector<size_t> sizes = mixed_sizes(300);
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.writers << " writers, " << r.slots << " slots, " << r.pieces
                                        << " pieces, " << r.flushers << " flushers");
        write_queue q;
        ASSERT_TRUE(queue_open(&q, r.slots, r.pieces, piece_size));
        disk d;
        EXPECT_EQ(run(&q, &d, r.writers, sizes, SIZE_MAX, r.flushers), sizes.size());
        ASSERT_EQ(d.created.size(), sizes.size());
        ASSERT_EQ(d.files.size(), sizes.size());
        for (size_t i = 0; i < sizes.size(); ++i) {
            EXPECT_EQ(d.created[i], "f" + std::to_string(i));
            EXPECT_EQ(d.files[i].bytes, contents_of(i, sizes[i]));
            EXPECT_EQ(d.files[i].end, contents_whole);
            EXPECT_TRUE(d.files[i].closed);
            // With flushers, no writer waits for the disk.
            EXPECT_EQ(d.files[i].flushed_by_writer, r.flushers == 0) << "f" << i;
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
    bounded_threads decoding;
    decoding.start([&] {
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
    ASSERT_TRUE(wait_until([&] { return claimed.load(); })) << "the piece given back was not claimed";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(claimed) << "the third file was published while both slots were taken";
    for (piece_result r; (r = queue_next_piece(&q, a, &bytes, &n)) != contents_whole;) {
        ASSERT_EQ(r, piece_ready);
        queue_release_piece(&q, bytes);
    }
    queue_finish_file(&q, a);
    decoding.join("the decoding thread");
    EXPECT_FALSE(claimed);
    queue_close(&q);
    disk d;
    d.queue = &q;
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
            d.refuse_write = {r.refuse_write};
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
            if (r.which == report_open_failed) {
                EXPECT_EQ(d.created.size(), failed) << "files made after the one that failed";
            }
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

// Two adjacent files fail, the later one first: the test holds the
// earlier one's failing write until the later one's failure is in. The
// earlier one is reported, as a single writer reports it. (With the test's
// other rows only one of two failing files ever fails: the one after the
// first failure is given up.)
TEST(write_queue, keeps_the_first_of_two_adjacent_failures_that_came_last) {
    const std::vector<size_t> sizes(40, 20);
    for (int writers : {2, 3}) {
        SCOPED_TRACE(testing::Message() << writers << " writers");
        write_queue q;
        ASSERT_TRUE(queue_open(&q, 4, 6, piece_size));
        disk d;
        d.refuse_write = {"f12", "f13"};
        std::atomic<bool> later_failed_first{false};
        d.before_write = [&](const std::string& name) {
            if (name == "f12") later_failed_first = wait_until([&] { return failed_entry_of(&q) == 13; });
        };
        run(&q, &d, writers, sizes);
        EXPECT_TRUE(later_failed_first) << "f13 did not fail while f12 was held";
        write_failure failure;
        unit16 name[entry_name_capacity];
        ASSERT_TRUE(queue_first_failure(&q, &failure, name));
        EXPECT_EQ(narrow_name(name), "f12");
        EXPECT_EQ(failure.which, report_unpack_failed);
        queue_free(&q);
    }
}

// The writers' loop that ships creates a file only once the one before it
// is created: the test holds a file's creation until the writer of the
// next file has taken it, and every creation checks that no later file's
// turn has come (a writer that passed its turn before creating its file
// would be found out here on the first file).
TEST(queued_writer, creates_each_file_only_once_the_one_before_it_is_created) {
    const std::vector<size_t> sizes(30, 20);
    for (int writers : {2, 4}) {
        SCOPED_TRACE(testing::Message() << writers << " writers");
        write_queue q;
        ASSERT_TRUE(queue_open(&q, 8, 16, piece_size));
        disk d;
        std::atomic<bool> next_taken{false};
        d.before_create = [&](const std::string& name) {
            if (name != "f5") return;
            next_taken = wait_until([&] {
                sync_acquire(&q.lock);
                bool taken = q.taken > 6;
                sync_release(&q.lock);
                return taken;
            });
            // The next file's writer has it: were it to create it now, it
            // would show in the order below.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        };
        EXPECT_EQ(run(&q, &d, writers, sizes), sizes.size());
        EXPECT_TRUE(next_taken) << "f6 was not taken while f5 was being created";
        ASSERT_EQ(d.created.size(), sizes.size());
        for (size_t i = 0; i < sizes.size(); ++i) EXPECT_EQ(d.created[i], "f" + std::to_string(i));
        queue_free(&q);
    }
}

// After a failure, the files that writers made after the failed one are
// taken away again, however far they got (whole, here: the test holds the
// failing write until they are closed), so that the folder holds what a
// single writer leaves: the files before it whole, it as far as it got,
// nothing after it.
TEST(queued_writer, takes_away_the_files_made_after_a_failure) {
    const std::vector<size_t> sizes(40, 20);
    std::vector<bool> single_writer_left;
    for (int writers : {1, 2, 3}) {
        SCOPED_TRACE(testing::Message() << writers << " writers");
        write_queue q;
        ASSERT_TRUE(queue_open(&q, 8, 16, piece_size));
        disk d;
        d.refuse_write = {"f10"};
        if (writers > 1) {
            d.before_write = [&](const std::string& name) {
                if (name != "f10") return;
                EXPECT_TRUE(wait_until([&] {
                    std::lock_guard<std::mutex> hold(d.lock);
                    return d.files.size() > 13 && d.files[11].closed && d.files[12].closed && d.files[13].closed;
                })) << "f11 to f13 were not written while f10 was held";
            };
        }
        run(&q, &d, writers, sizes);
        write_failure failure;
        unit16 name[entry_name_capacity];
        ASSERT_TRUE(queue_first_failure(&q, &failure, name));
        EXPECT_EQ(narrow_name(name), "f10");
        const file_operations files = operations_of(&d);
        remove_files_after_failure(&q, &files);
        std::vector<bool> left;
        for (size_t i = 0; i < d.files.size(); ++i) left.push_back(d.files[i].exists);
        left.resize(sizes.size(), false);
        for (size_t i = 0; i < 10; ++i) {
            EXPECT_TRUE(left[i]) << "f" << i;
            EXPECT_EQ(d.files[i].bytes, contents_of(i, sizes[i])) << "f" << i;
        }
        EXPECT_TRUE(left[10]) << "the failed file is as far as it got";
        for (size_t i = 11; i < sizes.size(); ++i) EXPECT_FALSE(left[i]) << "f" << i << " left after the failure";
        if (writers == 1) single_writer_left = left;
        EXPECT_EQ(single_writer_left, left) << "not what a single writer leaves";
        queue_free(&q);
    }
}

// With flushers, a file keeps its slot until it is flushed: the test holds
// one file's flush, and the decoding thread stops once every slot is taken
// (the files after it are written meanwhile, and flushed), then goes on
// once the flush is let go.
TEST(queued_writer, a_file_keeps_its_slot_until_it_is_flushed) {
    const std::vector<size_t> sizes(30, 20);
    write_queue q;
    ASSERT_TRUE(queue_open(&q, 4, 16, piece_size));
    disk d;
    std::atomic<bool> decoding_held{false};
    d.before_flush = [&](const std::string& name) {
        if (name != "f5") return;
        decoding_held = wait_until([&] {
            sync_acquire(&q.lock);
            bool held = q.published == 9;
            sync_release(&q.lock);
            return held;
        });
        // Were the slot given back before the flush, a tenth file would
        // be published now.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        sync_acquire(&q.lock);
        EXPECT_EQ(q.published, 9u) << "a file was published over f5's slot before f5 was flushed";
        sync_release(&q.lock);
    };
    EXPECT_EQ(run(&q, &d, 2, sizes, SIZE_MAX, 2), sizes.size());
    EXPECT_TRUE(decoding_held) << "the decoding thread did not reach f5's slot while f5's flush was held";
    for (size_t i = 0; i < sizes.size(); ++i) EXPECT_EQ(d.files[i].end, contents_whole) << "f" << i;
    queue_free(&q);
}

// A flush that fails is a failed file like a failed write: the first
// failure in archive order is reported, even when it comes after a later
// file's (the test holds f10's flush until f12's write has failed), and
// the files made after it are taken away, as a single writer that flushes
// each file before the next leaves the folder.
TEST(queued_writer, reports_a_failed_flush_and_takes_away_the_files_after_it) {
    const std::vector<size_t> sizes(40, 20);
    struct row {
        const char* refuse_write;  // a later file whose write fails first, or ""
        int flushers;
    } rows[] = {{"", 1}, {"", 3}, {"f12", 2}};
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.flushers << " flushers, later failure '" << r.refuse_write << "'");
        write_queue q;
        ASSERT_TRUE(queue_open(&q, 8, 16, piece_size));
        disk d;
        d.refuse_flush = "f10";
        d.refuse_write = {r.refuse_write};
        std::atomic<bool> later_failed_first{true};
        if (*r.refuse_write != 0) {
            later_failed_first = false;
            d.before_flush = [&](const std::string& name) {
                if (name == "f10") later_failed_first = wait_until([&] { return failed_entry_of(&q) == 12; });
            };
        }
        EXPECT_LT(run(&q, &d, 2, sizes, SIZE_MAX, r.flushers), sizes.size()) << "the decoding thread went on";
        EXPECT_TRUE(later_failed_first) << "f12 did not fail while f10's flush was held";
        write_failure failure;
        unit16 name[entry_name_capacity];
        ASSERT_TRUE(queue_first_failure(&q, &failure, name));
        EXPECT_EQ(narrow_name(name), "f10");
        EXPECT_EQ(failure.which, report_unpack_failed);
        EXPECT_EQ(failure.code, 1117u);
        const file_operations files = operations_of(&d);
        remove_files_after_failure(&q, &files);
        for (size_t i = 0; i < d.files.size(); ++i) EXPECT_EQ(d.files[i].exists, i <= 10) << "f" << i;
        for (const std::string& created : d.created)
            EXPECT_TRUE(d.files[entry_of(created)].closed) << created << " left open";
        for (size_t i = 0; i < 10; ++i) EXPECT_EQ(d.files[i].bytes, contents_of(i, sizes[i])) << "f" << i;
        queue_free(&q);
    }
}
