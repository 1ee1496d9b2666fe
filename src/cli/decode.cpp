#include "cli/decode.h"

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/byte_buffer.h"
#include "cli/document_output.h"
#include "cli/failure.h"
#include "cli/utf8.h"
#include "engine/decode.h"

namespace zorvane::cli {

namespace {

// Past this many the writing is the limit, and more only hold more chunks.
constexpr unsigned kMostWorkers = 7;
// Chunks in a batch, read, then decoded together, for each decoding thread.
constexpr std::size_t kChunksPerThread = 1;

struct DecodeChunk {
    ByteBuffer text;
    // Part of a numeric reference of endless digits: the writing thread's
    // stream decodes it, not a worker.
    bool streamed = false;
    // The streamed reference ends with this chunk: what follows it is not
    // part of it (and starts the next chunk).
    bool closes = false;
    ByteBuffer output;
};

// Reads the input and cuts it into chunks that decode on their own.
class DecodeReader {
public:
    DecodeReader(ByteSource& in, Utf8Validator* validator, DecodeCharset charset, std::size_t size)
        : in_(in),
          validator_(validator),
          size_(std::max<std::size_t>(size, 1)),
          tracker_(charset, [](std::string_view) {}) {}

    // The next chunk into chunk; false at the end.
    bool Next(DecodeChunk& chunk);
    // Whether the input's last line had no break of its own.
    bool EndsInsideLine() const { return last_ != '\0' && last_ != '\r' && last_ != '\n'; }

private:
    void Fill(ByteBuffer& text, std::size_t want);
    // A reference that is open at the start of text goes to the stream:
    // the bytes it takes make the chunk, the rest waits for the next.
    bool Streamed(DecodeChunk& chunk);

    ByteSource& in_;
    Utf8Validator* validator_;
    std::size_t size_;
    // Follows the streamed references to see where they end; writes nothing.
    ReferenceStream tracker_;
    std::string carry_;
    char last_ = '\0';
    bool ended_ = false;
};

void DecodeReader::Fill(ByteBuffer& text, std::size_t want) {
    while (!ended_ && text.size() < want) {
        const std::string_view pending = validator_ ? validator_->Pending() : std::string_view();
        const std::size_t ask = want - text.size();
        char* const block = text.Room(pending.size() + ask);
        if (!pending.empty()) std::memcpy(block, pending.data(), pending.size());
        char* const read = block + pending.size();
        std::size_t got = in_.Read(read, ask);
        // The input ends at a NUL, as it does for the conversion and the window.
        if (const void* nul = std::memchr(read, '\0', got)) {
            got = static_cast<std::size_t>(static_cast<const char*>(nul) - read);
            ended_ = true;
        }
        if (got == 0) ended_ = true;
        const std::size_t size = pending.size() + got;
        text.SetEnd(block + (validator_ ? validator_->CheckInPlace(block, size) : size));
        if (ended_ && validator_) validator_->Finish();
        if (!text.empty()) last_ = text.data()[text.size() - 1];
    }
}

bool DecodeReader::Streamed(DecodeChunk& chunk) {
    const std::size_t taken = tracker_.Continue(chunk.text);
    carry_.assign(chunk.text.View().substr(taken));
    chunk.text.Truncate(taken);
    chunk.streamed = true;
    chunk.closes = !tracker_.open();
    return true;
}

bool DecodeReader::Next(DecodeChunk& chunk) {
    ByteBuffer& text = chunk.text;
    text.Assign(carry_);
    carry_.clear();
    chunk.streamed = false;
    for (std::size_t want = size_;; want += size_) {
        Fill(text, want);
        if (text.empty()) return false;
        if (tracker_.open()) return Streamed(chunk);
        if (ended_) return true;
        const std::size_t cut = LastDecodeCut(text);
        if (cut > 0) {
            carry_.assign(text.View().substr(cut));
            text.Truncate(cut);
            return true;
        }
        // The whole chunk is one reference that goes on past it.
        if (text.data()[0] == '&') return Streamed(chunk);
        // Or a lone CR that the next byte may join: read on.
    }
}

// Threads that decode a batch of chunks together with the calling thread.
class Workers {
public:
    Workers(unsigned count, DecodeCharset charset, LineEnds ends) : charset_(charset), ends_(ends) {
        try {
            for (unsigned i = 0; i < count; ++i) threads_.emplace_back(&Workers::Work, this);
        } catch (const std::system_error&) {
            // Fewer threads still decode everything.
        }
    }
    ~Workers() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        start_.notify_all();
        for (std::thread& t : threads_) t.join();
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // Starts decoding chunks[0, count) on the threads.
    void Start(std::vector<DecodeChunk>& chunks, std::size_t count) {
        {
            std::lock_guard lock(mutex_);
            chunks_ = &chunks;
            count_ = count;
            next_ = 0;
            done_ = 0;
            ++batch_;
        }
        start_.notify_all();
    }
    // Decodes what no thread has taken yet, and returns when all are done.
    void Finish() {
        std::unique_lock lock(mutex_);
        DecodeAll(lock);
        finished_.wait(lock, [&] { return done_ == count_; });
        chunks_ = nullptr;
        if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
    }

private:
    void Work() {
        std::unique_lock lock(mutex_);
        std::size_t seen = 0;
        for (;;) {
            start_.wait(lock, [&] { return stop_ || batch_ != seen; });
            if (stop_) return;
            seen = batch_;
            DecodeAll(lock);
        }
    }

    // Takes chunks of the batch until none is left; called with the lock.
    void DecodeAll(std::unique_lock<std::mutex>& lock) {
        while (chunks_ != nullptr && next_ < count_) {
            DecodeChunk& chunk = (*chunks_)[next_++];
            lock.unlock();
            std::exception_ptr error;
            try {
                chunk.output.Clear();
                if (!chunk.streamed) {
                    const std::string_view text = chunk.text;
                    char* const room = chunk.output.Room(DecodedRoom(text.size()));
                    chunk.output.SetEnd(DecodeText(text, charset_, ends_, room));
                }
            } catch (...) {
                error = std::current_exception();  // out of memory
            }
            lock.lock();
            if (error) error_ = error;
            if (++done_ == count_) finished_.notify_one();
        }
    }

    DecodeCharset charset_;
    LineEnds ends_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable start_, finished_;
    std::vector<DecodeChunk>* chunks_ = nullptr;
    std::size_t count_ = 0, next_ = 0, done_ = 0, batch_ = 0;
    bool stop_ = false;
    std::exception_ptr error_;
};

// One thread that runs a task when asked, so that a read ahead costs no
// thread of its own each time (starting and ending threads stalls the others).
class Helper {
public:
    Helper() {
        try {
            thread_ = std::thread(&Helper::Run, this);
        } catch (const std::system_error&) {
            // None: Ask runs the task on the caller's thread.
        }
    }
    ~Helper() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
    }
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

    void Ask(std::function<void()> task) {
        if (!thread_.joinable()) {
            task();
            return;
        }
        {
            std::lock_guard lock(mutex_);
            task_ = std::move(task);
            done_ = false;
        }
        wake_.notify_one();
    }
    void Wait() {
        std::unique_lock lock(mutex_);
        doneSignal_.wait(lock, [&] { return done_; });
    }

private:
    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || task_ != nullptr; });
            if (stop_) return;
            const std::function<void()> task = std::exchange(task_, nullptr);
            lock.unlock();
            task();
            lock.lock();
            done_ = true;
            doneSignal_.notify_one();
        }
    }

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_, doneSignal_;
    std::function<void()> task_;
    bool done_ = true;
    bool stop_ = false;
};

unsigned UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
    return std::max(std::thread::hardware_concurrency(), 1u);
}

}  // namespace

DecodeShape DefaultDecodeShape() {
    DecodeShape shape;
    shape.workers = std::min(UsableCores() - 1, kMostWorkers);
    return shape;
}

void DecodeStream(ByteSource& in, ByteSink& out, const Settings& settings,
                  const DecodeShape& shape) {
    const DecodeCharset charset =
        settings.utf8 ? DecodeCharset::Utf8() : DecodeCharset::Windows1251();
    const LineEnds ends = settings.lf ? LineEnds::Lf : LineEnds::CrLf;
    std::optional<Utf8Validator> validator;
    if (settings.utf8) validator.emplace();
    DecodeReader reader(in, validator ? &*validator : nullptr, charset, shape.chunkSize);
    DocumentOutput document(out, settings.lf);
    ReferenceStream stream(charset,
                           [&](std::string_view piece) { document.WriteLinePart(piece, false); });

    // Three batches: while one is written, the next is decoded and the one
    // after it read.  They outlive the threads, which a failure to write may
    // leave decoding one.
    std::vector<DecodeChunk> batches[3];
    for (auto& batch : batches) batch.resize(kChunksPerThread * (shape.workers + 1));
    Workers workers(shape.workers, charset, ends);
    std::exception_ptr readError;
    const auto read = [&](std::vector<DecodeChunk>& batch) {
        // A failure to read, or bad UTF-8, still lets what came before it out.
        std::size_t count = 0;
        try {
            while (!readError && count < batch.size() && reader.Next(batch[count])) ++count;
        } catch (const Failure&) {
            readError = std::current_exception();
        }
        return count;
    };
    const auto write = [&](std::vector<DecodeChunk>& batch, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            if (batch[i].streamed) {
                stream.Continue(batch[i].text);
                // Ended by what follows it, as by the end of the text.
                if (batch[i].closes) stream.Finish();
            } else {
                document.WriteConverted(batch[i].output);
            }
        }
    };
    std::optional<Helper> readAhead;
    if (shape.workers > 0) readAhead.emplace();
    std::size_t count = read(batches[0]);
    if (count > 0) workers.Start(batches[0], count);
    for (std::size_t k = 0; count > 0; ++k) {
        std::vector<DecodeChunk>& current = batches[k % 3];
        std::vector<DecodeChunk>& next = batches[(k + 1) % 3];
        std::size_t nextCount = 0;
        if (readAhead) {
            readAhead->Ask([&] { nextCount = read(next); });
        }
        workers.Finish();
        if (readAhead) {
            readAhead->Wait();
        } else {
            nextCount = read(next);
        }
        if (nextCount > 0) workers.Start(next, nextCount);
        write(current, count);
        count = nextCount;
    }
    if (readError) std::rethrow_exception(readError);
    stream.Finish();
    if (reader.EndsInsideLine()) document.WriteLinePart({}, true);
    document.Flush();
}

int Decode(const Settings& settings, std::ostream& err) {
    try {
        InputFile in(settings.input);
        StandardOutput standard;
        std::optional<OutputFile> file;
        if (!settings.output.empty()) file.emplace(settings.output);
        DecodeStream(in, file ? static_cast<ByteSink&>(*file) : standard, settings);
        // Unless committed, the new file is dropped: a failed run leaves the old one.
        if (file) file->Commit();
        return kExitOk;
    } catch (const Failure& f) {
        err << kProgramName << ": " << f.what() << '\n';
        return f.status();
    } catch (const std::bad_alloc&) {
        err << kProgramName << ": out of memory while decoding "
            << (settings.input == "-" ? "standard input" : settings.input) << '\n';
        return kExitFailure;
    }
}

}  // namespace zorvane::cli
