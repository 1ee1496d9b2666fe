// SPDX-License-Identifier: MIT
#pragma once

// A counting heap for the window benchmark: malloc and its kin, replaced in
// the benchmark's process, keep the bytes in use and their high-water mark.
namespace zorvane::bench {

long long HeapLiveBytes();
// Starts a new high-water mark at what is in use now, and returns that.
long long RestartHeapPeak();
long long HeapPeakBytes();

}  // namespace zorvane::bench
