// Bytes for the PE reader tests in a buffer of exactly their size, so that
// under the sanitizers a read one byte past the end fails the test.
#pragma once
#include <string.h>

#include <memory>
#include <vector>

#include "tools/pe/byte_view.h"

class exact_bytes {
  public:
    explicit exact_bytes(const std::vector<unsigned char>& bytes)
        : size_(bytes.size()), data_(new uint8_t[bytes.size() == 0 ? 1 : bytes.size()]) {
        if (size_ > 0) memcpy(data_.get(), bytes.data(), size_);
    }
    byte_view view() const { return {data_.get(), size_}; }

  private:
    size_t size_;
    std::unique_ptr<uint8_t[]> data_;
};
