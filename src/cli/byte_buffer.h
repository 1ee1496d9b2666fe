// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace zorvane::cli {

// Bytes in storage that is never cleared: its room is handed out as it is,
// to be written over, so that a read or a conversion goes straight into it
// without zero-filling it first.  The storage only grows and is kept across
// Clear, so a buffer reused chunk after chunk allocates a few times a run.
class ByteBuffer {
public:
    ByteBuffer() = default;
    ByteBuffer(ByteBuffer&&) noexcept = default;
    ByteBuffer& operator=(ByteBuffer&&) noexcept = default;

    std::string_view View() const { return {data_.get(), size_}; }
    operator std::string_view() const { return View(); }
    const char* data() const { return data_.get(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    void Clear() { size_ = 0; }
    // Storage for n bytes in all, allocated but not written: only the pages
    // that the bytes reach are in memory.
    void Reserve(std::size_t n);
    // At least n bytes of room after the bytes, to write and then keep with
    // SetEnd; valid until the next call that may grow the storage.
    char* Room(std::size_t n) { return capacity_ - size_ < n ? Grow(n) : data_.get() + size_; }
    // The bytes now end at end, which lies in the room or before it.
    void SetEnd(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
    // bytes must not lie in this buffer's storage, which may move.
    void Append(std::string_view bytes);
    void Assign(std::string_view bytes);
    // Keeps the first n bytes, n at most size().
    void Truncate(std::size_t n) { size_ = n; }
    void Erase(std::size_t at, std::size_t n);

private:
    char* Grow(std::size_t n);

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace zorvane::cli
