#include "cli/convert.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/chunk_converter.h"
#include "cli/chunk_reader.h"
#include "cli/document_output.h"
#include "cli/failure.h"
#include "cli/utf8.h"

namespace zorvane::cli {

namespace {

// Two workers already convert faster than one thread can write; more keep
// the writing fed when one is held up, at the cost of the chunks they hold.
constexpr unsigned kMaxWorkers = 4;
// Chunks read or converted ahead of the writing, so that a thread held up
// for a moment does not hold up the writing.
constexpr std::size_t kSlotsPerWorker = 2;
constexpr std::size_t kSpareSlots = 2;
// Most waits here are shorter than waking a sleeping thread takes (tens of
// microseconds on a virtual machine), so a waiting thread yields for a while
// before it sleeps.
constexpr int kYieldsBeforeSleep = 200;

// Waits on cv until ready(), which reads atomics only, holds.
template <class Ready>
void Await(std::mutex& mutex, std::condition_variable& cv, Ready ready) {
    for (int i = 0; i < kYieldsBeforeSleep; ++i) {
        if (ready()) return;
        std::this_thread::yield();
    }
    std::unique_lock lock(mutex);
    cv.wait(lock, ready);
}

// One chunk on its way through: read, converted, written.
struct Slot {
    Chunk chunk;
    std::string output;
    std::atomic<bool> converted = false;
    std::exception_ptr error;  // converting failed: out of memory
};

Encoding EncodingOf(const Settings& settings) {
    return settings.utf8 ? Encoding::Utf8 : Encoding::Windows1251;
}

// What a thread does to a chunk.
class Worker {
public:
    explicit Worker(const Settings& settings)
        : converter_(settings.conversion, EncodingOf(settings), settings.lf) {}

    void Run(Slot& slot) {
        slot.output.clear();
        converter_.Convert(slot.chunk, slot.output);
    }

private:
    ChunkConverter converter_;
};

void ConvertInline(ChunkReader& reader, DocumentOutput& document, Worker worker,
                   std::size_t outputRoom) {
    Slot slot;
    slot.output.reserve(outputRoom);
    while (reader.Next(slot.chunk)) {
        worker.Run(slot);
        document.WriteConverted(slot.output);
    }
}

// A reading thread fills the slots in turn, the workers convert them in any
// order, the calling thread writes them in turn.  A slot goes back to the
// reader only once written, which bounds the chunks in memory.
class Pipeline {
public:
    Pipeline(ChunkReader& reader, const Settings& settings, unsigned workers,
             std::size_t outputRoom)
        : reader_(reader),
          settings_(settings),
          workers_(workers),
          slots_(kSlotsPerWorker * workers + kSpareSlots) {
        // Reserved, not touched: only the pages in use count.
        for (Slot& slot : slots_) slot.output.reserve(outputRoom);
    }

    // Writes every chunk, then throws what stopped the reading, if anything.
    // Returns false, having done nothing, when no thread could be started.
    bool Run(DocumentOutput& document);

private:
    void Read();
    void Work();
    void Stop();
    void Join();
    Slot& SlotFor(std::size_t chunk) { return slots_[chunk % slots_.size()]; }

    ChunkReader& reader_;
    const Settings& settings_;
    unsigned workers_;
    std::vector<Slot> slots_;
    std::vector<std::thread> threads_;

    // The counts change under mutex_, so that no wake-up is lost, and are
    // atomic, so that a waiting thread can watch them without it.
    std::mutex mutex_;
    std::condition_variable filled_, converted_, freed_;
    std::atomic<std::size_t> read_ = 0;     // chunks read
    std::atomic<std::size_t> taken_ = 0;    // chunks a worker has started on
    std::atomic<std::size_t> written_ = 0;  // chunks written
    std::atomic<bool> inputEnded_ = false;
    std::atomic<bool> stop_ = false;
    std::exception_ptr readError_;
};

bool Pipeline::Run(DocumentOutput& document) {
    // The workers first: should none start, nothing has been read yet.
    threads_.reserve(workers_ + 1);
    try {
        for (unsigned i = 0; i < workers_; ++i) threads_.emplace_back(&Pipeline::Work, this);
    } catch (const std::system_error&) {
        // Fewer workers than asked still convert everything.
    }
    if (threads_.empty()) return false;
    try {
        threads_.emplace_back(&Pipeline::Read, this);
    } catch (const std::system_error&) {
        Stop();
        Join();
        return false;
    }
    try {
        for (std::size_t chunk = 0;; ++chunk) {
            Slot& slot = SlotFor(chunk);
            Await(mutex_, converted_,
                  [&] { return slot.converted || (inputEnded_ && chunk == read_); });
            if (!slot.converted) break;
            if (slot.error) std::rethrow_exception(slot.error);
            document.WriteConverted(slot.output);
            {
                std::lock_guard lock(mutex_);
                slot.converted = false;
                written_ = chunk + 1;
            }
            freed_.notify_one();
        }
    } catch (...) {
        Stop();
        Join();
        throw;
    }
    Join();
    if (readError_) std::rethrow_exception(readError_);
    return true;
}

void Pipeline::Read() {
    try {
        for (std::size_t chunk = 0;; ++chunk) {
            Await(mutex_, freed_, [&] { return stop_ || chunk < written_ + slots_.size(); });
            if (stop_) break;
            if (!reader_.Next(SlotFor(chunk).chunk)) break;
            {
                std::lock_guard lock(mutex_);
                read_ = chunk + 1;
            }
            filled_.notify_one();
        }
    } catch (...) {
        std::lock_guard lock(mutex_);
        readError_ = std::current_exception();
    }
    {
        std::lock_guard lock(mutex_);
        inputEnded_ = true;
    }
    filled_.notify_all();
    converted_.notify_all();
}

void Pipeline::Work() {
    std::optional<Worker> worker;
    for (;;) {
        Await(mutex_, filled_, [&] { return stop_ || taken_ < read_ || inputEnded_; });
        std::size_t chunk = 0;
        {
            std::lock_guard lock(mutex_);
            if (stop_ || (inputEnded_ && taken_ == read_)) return;
            if (taken_ == read_) continue;  // another worker took it
            chunk = taken_++;
        }
        Slot& slot = SlotFor(chunk);
        try {
            if (!worker) worker.emplace(settings_);
            worker->Run(slot);
        } catch (...) {
            slot.error = std::current_exception();
        }
        {
            std::lock_guard lock(mutex_);
            slot.converted = true;
        }
        converted_.notify_one();
    }
}

void Pipeline::Stop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    filled_.notify_all();
    converted_.notify_all();
    freed_.notify_all();
}

void Pipeline::Join() {
    for (std::thread& t : threads_) t.join();
    threads_.clear();
}

}  // namespace

StreamShape DefaultShape() {
    const unsigned cores = std::thread::hardware_concurrency();
    return {0, cores <= 1 ? 0 : std::min(cores - 1, kMaxWorkers)};
}

void ConvertStream(ByteSource& in, ByteSink& out, const Frame& frame, const Settings& settings,
                   const StreamShape& shape, const TemplateFiles* templates) {
    DocumentOutput document(out, settings.lf);
    WriteHead(document, frame, templates, settings.conversion, EncodingOf(settings));

    std::optional<Utf8Validator> validator;
    if (settings.utf8) validator.emplace();
    const std::size_t lineGrowth =
        ChunkConverter(settings.conversion, EncodingOf(settings), settings.lf).LineGrowth();
    const std::size_t chunkSize =
        shape.chunkSize > 0 ? shape.chunkSize : kChunkOutput / kMostPerByte;
    const std::size_t chunkLines =
        shape.chunkLines > 0 ? shape.chunkLines : kChunkOutput / lineGrowth;
    // Room for the worst; the longest line takes it before it shrinks.
    const std::size_t outputRoom =
        (chunkSize + 1) * kMostPerByte + std::min(chunkLines, chunkSize + 1) * lineGrowth + 64;
    ChunkReader reader(in, validator ? &*validator : nullptr, settings.conversion, chunkSize,
                       chunkLines);
    if (shape.workers == 0 ||
        !Pipeline(reader, settings, shape.workers, outputRoom).Run(document)) {
        ConvertInline(reader, document, Worker(settings), outputRoom);
    }

    WriteTail(document, frame, templates, settings.conversion, EncodingOf(settings));
    document.Flush();
}

int Convert(const Settings& settings, std::ostream& err) {
    try {
        InputFile in(settings.input);

        const TemplateFiles templates(settings.templateDir);
        Frame frame;
        try {
            frame = AssembleFrame(
                settings.conversion, templates,
                [&err](const std::string& m) { err << kProgramName << ": " << m << '\n'; },
                EncodingOf(settings));
        } catch (const std::runtime_error& e) {
            throw Failure(kExitConversionError, e.what());
        }
        if (!frame.complete) return kExitConversionError;

        if (settings.output.empty()) {
            StandardOutput out;
            ConvertStream(in, out, frame, settings, DefaultShape(), &templates);
        } else {
            OutputFile out(settings.output);
            ConvertStream(in, out, frame, settings, DefaultShape(), &templates);
            out.Commit();
        }
        return kExitOk;
    } catch (const Failure& f) {
        err << kProgramName << ": " << f.what() << '\n';
        return f.status();
    } catch (const std::bad_alloc&) {
        // Unwinding has dropped the new output file; the old one stays.
        err << kProgramName << ": out of memory while converting "
            << (settings.input == "-" ? "standard input" : settings.input) << '\n';
        return kExitFailure;
    }
}

}  // namespace zorvane::cli
