// SPDX-License-Identifier: MIT
// zorvane-bench-stream INPUT OUTPUT: ConvertStream over INPUT into OUTPUT (a
// file, truncated before each run) for several thread counts and chunk
// sizes, best of 3, with the share of the time spent inside write().  Shows
// where the whole-process time of compare.sh goes, and which shape is best.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "cli/byte_io.h"
#include "cli/convert.h"
#include "cli/failure.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace zorvane::cli;

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A sink that adds up the bytes written and the time its Write calls take. It owns the descriptor
// from construction to destruction, and a new object empties the file, so each run needs its own.
class TimedFile final : public ByteSink {
public:
    explicit TimedFile(const char* path)
        : fd_(::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {
        if (fd_ < 0) throw Failure(kExitFailure, std::string("cannot create ") + path);
    }
    ~TimedFile() override { ::close(fd_); }
    void Write(std::string_view bytes) override {
        const Clock::time_point start = Clock::now();
        // write() may take fewer bytes than it was given, so the loop goes on with the rest. A
        // result of zero counts as a failure too, since the loop would otherwise make no progress.
        while (!bytes.empty()) {
            const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
            if (n <= 0) throw Failure(kExitFailure, "cannot write");
            bytes.remove_prefix(static_cast<std::size_t>(n));
            written += static_cast<std::size_t>(n);
        }
        inWrite += Since(start);
    }
    double inWrite = 0;
    std::size_t written = 0;

private:
    int fd_;
};

struct Figures {
    double seconds = 0, inWrite = 0;
    std::size_t out = 0;
};

// Runs per shape: 3 for the built-in tables, raised to 5 by main when shapes are named on the
// command line.
int gRepeats = 3;

// Returns the figures of the fastest run. The write time and byte count come from that same run
// rather than being minimums of their own, so the share printed from them belongs to one real
// conversion.
Figures Run(const char* input, const char* output, const StreamShape& shape) {
    Figures best;
    for (int i = 0; i < gRepeats; ++i) {
        // Emptying the last run's output frees its pages, which takes a
        // while and is no part of the conversion.
        TimedFile out(output);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Opening the input is timed, while creating the output and the pause are not. The clock
        // stops before the output is closed, and nothing forces the data to disk.
        const Clock::time_point start = Clock::now();
        InputFile in(input);
        ConvertStream(in, out, {}, Settings{}, shape);
        const double seconds = Since(start);
        // The first run has to be taken unconditionally, because best starts at 0 seconds and no
        // run could beat that.
        if (i == 0 || seconds < best.seconds) best = {seconds, out.inWrite, out.written};
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    // Shapes come in pairs after the two paths, so a valid argc is odd: 3 with no pair, 5 with
    // one. An argc of 4 is a pair cut short.
    if (argc < 3 || argc % 2 == 0) {
        std::fputs("usage: zorvane-bench-stream INPUT OUTPUT [WORKERS CHUNK_KIB]...\n", stderr);
        return 2;
    }
    const double inMiB = static_cast<double>(std::filesystem::file_size(argv[1])) / (1 << 20);
    std::printf("%8s %10s %9s %9s %9s %9s\n", "workers", "chunk KiB", "seconds", "MiB/s in",
                "in write", "out MiB");
    const auto show = [&](const StreamShape& shape) {
        const Figures f = Run(argv[1], argv[2], shape);
        // A chunk size of 0 prints as "auto". The write column is a percentage of the run: 0.5 s
        // of 2 s gives 25%.
        std::printf("%8u %10s %9.3f %9.1f %8.0f%% %9.1f\n", shape.workers,
                    shape.chunkSize ? std::to_string(shape.chunkSize >> 10).c_str() : "auto",
                    f.seconds, inMiB / f.seconds, 100 * f.inWrite / f.seconds,
                    static_cast<double>(f.out) / (1 << 20));
    };
    try {
        if (argc > 3) {
            gRepeats = 5;
            for (int i = 3; i + 1 < argc; i += 2) {
                // The command line names workers first but StreamShape takes the chunk size first,
                // hence i + 1 before i. "4 256" becomes a chunk of 262144 bytes and 4 workers.
                show({std::strtoul(argv[i + 1], nullptr, 10) << 10,
                      static_cast<unsigned>(std::strtoul(argv[i], nullptr, 10))});
            }
            return 0;
        }
        // Two sweeps, each varying one thing: first the workers with the chunk size left at 0,
        // then the chunk size with the default number of workers.
        for (const unsigned workers : {0u, 1u, 2u, 3u, 4u, 6u, 8u, 12u}) show({0, workers});
        const unsigned workers = DefaultShape().workers;
        for (const std::size_t kib : {32, 64, 256, 512, 1024}) show({kib << 10, workers});
    } catch (const Failure& f) {
        std::fprintf(stderr, "zorvane-bench-stream: %s\n", f.what());
        return 1;
    }
    return 0;
}
