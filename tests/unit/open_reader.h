// A stream reader over bytes the test owns, opened and closed with the
// test's scope.
#pragma once
#include <gtest/gtest.h>

#include <utility>

#include "frames.h"
#include "payload/stream_reader.h"

struct open_reader {
    stream_reader reader;
    bytes payload;
    explicit open_reader(bytes data) : payload(std::move(data)) {
        EXPECT_TRUE(stream_reader_open(&reader, payload.data(), payload.size()));
    }
    ~open_reader() { stream_reader_close(&reader); }
};
