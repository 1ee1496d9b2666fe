// SPDX-License-Identifier: MIT
#include "cli/decode.h"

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
#include "cli/convert.h"
#include "cli/document_output.h"
#include "cli/failure.h"
#include "cli/text_input.h"
#include "cli/utf8.h"
#include "engine/decode.h"

namespace zorvane::cli {

namespace {

// Past this many the writing is the limit, and more only hold more chunks.
constexpr unsigned kMostWorkers = 7;
// Slots of the ring for each thread that decodes: enough that none waits
// while another is held up for a moment.
constexpr std::size_t kSlotsPerThread = 3;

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

// A chunk's text decoded into its output; the streamed ones wait for the
// writing thread.
void DecodeInto(DecodeChunk& chunk, DecodeCharset charset, LineEnds ends) {
    chunk.output.Clear();
    if (chunk.streamed) return;
    const std::string_view text = chunk.text;
    chunk.output.SetEnd(
        DecodeText(text, charset, ends, chunk.output.Room(DecodedRoom(text.size()))));
}

// The chunks go round a ring of slots: a reading thread fills them in turn,
// the workers decode whichever is filled, the calling thread writes them in
// turn and hands each back to the reader.  No thread waits for a batch to
// finish, only for the one slot it needs; the slots bound the memory.
class Ring {
public:
    Ring(DecodeReader& reader, unsigned workers, DecodeCharset charset, LineEnds ends)
        : reader_(reader),
          slots_(kSlotsPerThread * (workers + 1)),
          charset_(charset),
          ends_(ends),
          workers_(workers) {}
    ~Ring() { Stop(); }
    Ring(const Ring&) = delete;
    Ring& operator=(const Ring&) = delete;

    // Hands write every chunk in order, then throws what stopped the
    // reading, if anything.  Returns false, having read nothing, when no
    // thread could be started.
    template <typename Write>
    bool Run(Write write);

private:
    struct Slot {
        DecodeChunk chunk;
        bool decoded = false;
        std::exception_ptr error;  // out of memory while decoding
    };
    void Read();
    void Work();
    void Stop();
    Slot& At(std::size_t chunk) { return slots_[chunk % slots_.size()]; }

    DecodeReader& reader_;
    std::vector<Slot> slots_;
    DecodeCharset charset_;
    LineEnds ends_;
    unsigned workers_;
    std::vector<std::thread> threads_;

    // All below, and the slots' decoded flags, change under mutex_.
    std::mutex mutex_;
    std::condition_variable filled_, decoded_, freed_;
    std::size_t read_ = 0, taken_ = 0, written_ = 0;
    bool ended_ = false, stop_ = false;
    std::exception_ptr readError_;
};

template <typename Write>
bool Ring::Run(Write write) {
    try {
        for (unsigned i = 0; i < workers_; ++i) threads_.emplace_back(&Ring::Work, this);
    } catch (const std::system_error&) {
        // Fewer workers still decode everything.
    }
    if (threads_.empty()) return false;
    try {
        threads_.emplace_back(&Ring::Read, this);
    } catch (const std::system_error&) {
        Stop();
        return false;
    }
    for (std::size_t chunk = 0;; ++chunk) {
        Slot& slot = At(chunk);
        {
            std::unique_lock lock(mutex_);
            decoded_.wait(lock, [&] { return slot.decoded || (ended_ && chunk == read_); });
            if (!slot.decoded) break;
        }
        if (slot.error) std::rethrow_exception(slot.error);
        write(slot.chunk);
        {
            std::lock_guard lock(mutex_);
            slot.decoded = false;
            written_ = chunk + 1;
        }
        freed_.notify_one();
    }
    Stop();
    if (readError_) std::rethrow_exception(readError_);
    return true;
}

void Ring::Read() {
    try {
        for (std::size_t chunk = 0;; ++chunk) {
            {
                std::unique_lock lock(mutex_);
                freed_.wait(lock, [&] { return stop_ || chunk < written_ + slots_.size(); });
                if (stop_) break;
            }
            if (!reader_.Next(At(chunk).chunk)) break;
            {
                std::lock_guard lock(mutex_);
                read_ = chunk + 1;
            }
            filled_.notify_one();
        }
    } catch (...) {
        // A failure to read, or bad UTF-8, still lets what came before it out.
        std::lock_guard lock(mutex_);
        readError_ = std::current_exception();
    }
    {
        std::lock_guard lock(mutex_);
        ended_ = true;
    }
    filled_.notify_all();
    decoded_.notify_all();
}

void Ring::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        filled_.wait(lock, [&] { return stop_ || taken_ < read_ || ended_; });
        if (stop_ || taken_ == read_) return;
        const std::size_t chunk = taken_++;
        Slot& slot = At(chunk);
        lock.unlock();
        try {
            DecodeInto(slot.chunk, charset_, ends_);
        } catch (...) {
            slot.error = std::current_exception();
        }
        lock.lock();
        slot.decoded = true;
        // The writer waits for one chunk only; waking it for others costs.
        if (chunk == written_) decoded_.notify_one();
    }
}

void Ring::Stop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    filled_.notify_all();
    freed_.notify_all();
    decoded_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
}

}  // namespace

DecodeShape DefaultDecodeShape() {
    DecodeShape shape;
    shape.workers = std::min(UsableCores() - 1, kMostWorkers);
    return shape;
}

void DecodeStream(ByteSource& in, ByteSink& out, const Settings& settings,
                  const DecodeShape& shape) {
    // UTF-8 text for a Windows-1251 output keeps a reference to a character
    // the code page lacks as it is; the caller encodes the rest.
    const DecodeCharset charset = !settings.utf8                  ? DecodeCharset::Windows1251()
                                  : settings.to == Encoding::Utf8 ? DecodeCharset::Utf8()
                                                                  : DecodeCharset::Utf8Within1251();
    const LineEnds ends = settings.lf ? LineEnds::Lf : LineEnds::CrLf;
    std::optional<Utf8Validator> validator;
    if (settings.utf8 && !settings.checked) validator.emplace();
    DecodeReader reader(in, validator ? &*validator : nullptr, charset, shape.chunkSize);
    DocumentOutput document(out, settings.lf);
    ReferenceStream stream(charset,
                           [&](std::string_view piece) { document.WriteLinePart(piece, false); });

    const auto write = [&](DecodeChunk& chunk) {
        if (chunk.streamed) {
            stream.Continue(chunk.text);
            // Ended by what follows it, as by the end of the text.
            if (chunk.closes) stream.Finish();
        } else {
            document.WriteConverted(chunk.output);
        }
    };
    if (shape.workers == 0 || !Ring(reader, shape.workers, charset, ends).Run(write)) {
        DecodeChunk chunk;
        while (reader.Next(chunk)) {
            DecodeInto(chunk, charset, ends);
            write(chunk);
        }
    }
    stream.Finish();
    if (reader.EndsInsideLine()) document.WriteLinePart({}, true);
    document.Flush();
}

int Decode(const Settings& settings, std::ostream& err) {
    try {
        WriteInputs(
            settings, settings.inputs, settings.output, err,
            [](TextInput& in, ByteSink& out, const Settings& run) { DecodeStream(in, out, run); });
        return kExitOk;
    } catch (const Failure& f) {
        err << kProgramName << ": " << f.what() << '\n';
        return f.status();
    } catch (const std::bad_alloc&) {
        err << kProgramName << ": out of memory while decoding\n";
        return kExitFailure;
    }
}

}  // namespace zorvane::cli
