// SPDX-License-Identifier: MIT
#include "cli/byte_buffer.h"

#include <algorithm>
#include <cstring>

namespace zorvane::cli {

void ByteBuffer::Reserve(std::size_t n) {
    if (n <= capacity_) return;
    // Default-initialised: nothing written, so nothing touched.
    auto data = std::make_unique_for_overwrite<char[]>(n);
    if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = n;
}

char* ByteBuffer::Grow(std::size_t n) {
    Reserve(std::max(size_ + n, capacity_ * 2));
    return data_.get() + size_;
}

void ByteBuffer::Append(std::string_view bytes) {
    if (bytes.empty()) return;
    std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
    size_ += bytes.size();
}

void ByteBuffer::Assign(std::string_view bytes) {
    size_ = 0;
    Append(bytes);
}

void ByteBuffer::Erase(std::size_t at, std::size_t n) {
    std::memmove(data_.get() + at, data_.get() + at + n, size_ - at - n);
    size_ -= n;
}

}  // namespace zorvane::cli
