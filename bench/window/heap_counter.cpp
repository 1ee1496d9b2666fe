// SPDX-License-Identifier: MIT
#include "heap_counter.h"

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>

// Every allocation of the process goes through these, Qt's own included (its
// strings use malloc, not operator new), so the peak is the whole heap's.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {

std::atomic<long long> live{0};
std::atomic<long long> peak{0};

void Added(void* p) {
    if (p == nullptr) return;
    const long long now = live += static_cast<long long>(malloc_usable_size(p));
    long long seen = peak.load(std::memory_order_relaxed);
    while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
}

void Removed(void* p) {
    if (p != nullptr) live -= static_cast<long long>(malloc_usable_size(p));
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) {
    void* p = __libc_malloc(size);
    Added(p);
    return p;
}

void* calloc(std::size_t count, std::size_t size) {
    void* p = __libc_calloc(count, size);
    Added(p);
    return p;
}

void* realloc(void* old, std::size_t size) {
    Removed(old);
    void* p = __libc_realloc(old, size);
    if (p != nullptr) {
        Added(p);
    } else if (size != 0) {
        Added(old);  // a failed realloc keeps the old block
    }
    return p;
}

void free(void* p) {
    Removed(p);
    __libc_free(p);
}

void* memalign(std::size_t alignment, std::size_t size) {
    void* p = __libc_memalign(alignment, size);
    Added(p);
    return p;
}

void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    void* p = memalign(alignment, size);
    if (p == nullptr) return 12;  // ENOMEM
    *out = p;
    return 0;
}

}  // extern "C"

namespace zorvane::bench {

long long HeapLiveBytes() { return live.load(); }

long long RestartHeapPeak() {
    const long long now = live.load();
    peak.store(now);
    return now;
}

long long HeapPeakBytes() { return peak.load(); }

}  // namespace zorvane::bench
