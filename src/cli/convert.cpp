// SPDX-License-Identifier: MIT
#include "cli/convert.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <exception>
#include <functional>
#include <map>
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
#include "cli/cp1251_output.h"
#include "cli/document_output.h"
#include "cli/failure.h"
#include "cli/text_input.h"
#include "cli/utf8.h"
#include "engine/charset_declaration.h"
#include "platform/files/system.h"

namespace zorvane::cli {

namespace {

// Past this many the one writing thread is the limit (measured with
// bench/cli), and every worker more only holds more chunks in memory.
constexpr unsigned kMostWorkers = 6;
// Chunks read or converted ahead of the writing, so that a thread held up
// for a moment does not hold up the writing.
constexpr std::size_t kSlotsPerWorker = 2;
constexpr std::size_t kSpareSlots = 2;

Encoding EncodingOf(const Settings& settings) {
    return settings.utf8 ? Encoding::Utf8 : Encoding::Windows1251;
}

// One chunk on its way through: read, converted, written.
struct Slot {
    Chunk chunk;
    ByteBuffer output;
    bool converted = false;
    std::exception_ptr error;  // converting failed: out of memory
};

// What a thread does to a chunk.
class Worker {
public:
    explicit Worker(const Settings& settings)
        : converter_(settings.conversion, EncodingOf(settings), settings.lf) {}

    void Run(Slot& slot) {
        slot.output.Clear();
        converter_.Convert(slot.chunk, slot.output);
    }

private:
    ChunkConverter converter_;
};

void ConvertInline(ChunkReader& reader, DocumentOutput& document, Worker worker,
                   std::size_t outputRoom) {
    Slot slot;
    slot.output.Reserve(outputRoom);
    while (reader.Next(slot.chunk)) {
        worker.Run(slot);
        document.WriteConverted(slot.output);
    }
}

// A reading thread fills the slots in turn, the workers convert them in any
// order, the calling thread writes them in turn.  A slot goes back to the
// reader only once written, which bounds the chunks in memory.  Reading and
// writing each stay on one thread and its caches, so that on many cores the
// writing, the limit there, goes on without a break; on few cores the
// writer converts too while every worker is busy, so that no core waits
// while there is work.  No thread spins: one sleeps only when there is
// nothing it can do, and is woken only when it sleeps.
class Pipeline {
public:
    Pipeline(ChunkReader& reader, const Settings& settings, unsigned workers,
             std::size_t outputRoom)
        : reader_(reader),
          settings_(settings),
          workers_(workers),
          slots_(kSlotsPerWorker * workers + kSpareSlots) {
        // Reserved, not touched: only the pages in use count.
        for (Slot& slot : slots_) slot.output.Reserve(outputRoom);
    }

    // Writes every chunk, then throws what stopped the reading, if anything.
    // Returns false, having done nothing, when no thread could be started.
    bool Run(DocumentOutput& document);

private:
    void Read();
    void Work();
    // Converts the next chunk read with worker, made on first use; called
    // and returns with the lock held.
    void Convert(std::unique_lock<std::mutex>& lock, std::optional<Worker>& worker);
    void Stop();
    void Join();
    Slot& SlotFor(std::size_t chunk) { return slots_[chunk % slots_.size()]; }

    ChunkReader& reader_;
    const Settings& settings_;
    unsigned workers_;
    std::vector<Slot> slots_;
    std::vector<std::thread> threads_;

    // All below, and the slots' converted flags, change under mutex_.  Each
    // condition has one kind of thread waiting on it, and the flags and the
    // count say whether any does, so that nobody pays for a wake-up that
    // wakes no one.
    std::mutex mutex_;
    std::condition_variable filled_, converted_, freed_;
    std::size_t read_ = 0;     // chunks read
    std::size_t taken_ = 0;    // chunks a worker has started on
    std::size_t written_ = 0;  // chunks written
    bool inputEnded_ = false;
    bool stop_ = false;
    bool writerWaits_ = false;
    bool readerWaits_ = false;
    unsigned idleWorkers_ = 0;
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
    std::optional<Worker> helper;
    try {
        for (std::size_t chunk = 0;; ++chunk) {
            Slot& slot = SlotFor(chunk);
            {
                std::unique_lock lock(mutex_);
                const auto ready = [&] {
                    return slot.converted || (inputEnded_ && chunk == read_);
                };
                while (!ready()) {
                    // With every worker busy, the writer converts the next
                    // chunk itself rather than leave its core idle.
                    if (idleWorkers_ == 0 && taken_ < read_) {
                        Convert(lock, helper);
                        continue;
                    }
                    writerWaits_ = true;
                    converted_.wait(lock);
                    writerWaits_ = false;
                }
                if (!slot.converted) break;
            }
            if (slot.error) std::rethrow_exception(slot.error);
            document.WriteConverted(slot.output);
            bool wake = false;
            {
                std::lock_guard lock(mutex_);
                slot.converted = false;
                written_ = chunk + 1;
                wake = readerWaits_;
            }
            if (wake) freed_.notify_one();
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
            {
                std::unique_lock lock(mutex_);
                const auto free = [&] { return stop_ || chunk < written_ + slots_.size(); };
                if (!free()) {
                    readerWaits_ = true;
                    freed_.wait(lock, free);
                    readerWaits_ = false;
                }
                if (stop_) break;
            }
            if (!reader_.Next(SlotFor(chunk).chunk)) break;
            bool wake = false;
            {
                std::lock_guard lock(mutex_);
                read_ = chunk + 1;
                wake = idleWorkers_ > 0;
            }
            if (wake) filled_.notify_one();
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
    std::unique_lock lock(mutex_);
    for (;;) {
        while (!stop_ && taken_ == read_ && !inputEnded_) {
            ++idleWorkers_;
            filled_.wait(lock);
            --idleWorkers_;
        }
        if (stop_ || taken_ == read_) return;  // stopped, or the input ended
        Convert(lock, worker);
    }
}

void Pipeline::Convert(std::unique_lock<std::mutex>& lock, std::optional<Worker>& worker) {
    const std::size_t chunk = taken_++;
    Slot& slot = SlotFor(chunk);
    lock.unlock();
    try {
        if (!worker) worker.emplace(settings_);
        worker->Run(slot);
    } catch (...) {
        slot.error = std::current_exception();
    }
    lock.lock();
    slot.converted = true;
    if (writerWaits_ && chunk == written_) converted_.notify_one();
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

unsigned UsableCores() { return platform::UsableProcessors(); }

StreamShape DefaultShape() {
    const unsigned cores = UsableCores();
    return {0, cores <= 1 ? 0 : std::min(cores - 1, kMostWorkers)};
}

void ConvertStream(ByteSource& in, ByteSink& out, const Frame& frame, const Settings& settings,
                   const StreamShape& shape, const TemplateFiles* templates) {
    DocumentOutput document(out, settings.lf);
    WriteHead(document, frame, templates, settings.conversion, EncodingOf(settings));

    std::optional<Utf8Validator> validator;
    if (settings.utf8 && !settings.checked) validator.emplace();
    const std::size_t lineGrowth =
        ChunkConverter(settings.conversion, EncodingOf(settings), settings.lf).LineGrowth();
    const std::size_t chunkSize =
        shape.chunkSize > 0 ? shape.chunkSize : kChunkOutput / kMostPerByte;
    const std::size_t chunkLines =
        shape.chunkLines > 0 ? shape.chunkLines : kChunkOutput / lineGrowth;
    // Room for the worst; the longest line takes it before it shrinks.
    const std::size_t outputRoom =
        (chunkSize + 1) * kMostPerByte + std::min(chunkLines, chunkSize + 1) * lineGrowth + 64;
    ChunkReader reader(in, EncodingOf(settings), validator ? &*validator : nullptr,
                       settings.conversion, chunkSize, chunkLines);
    if (shape.workers == 0 ||
        !Pipeline(reader, settings, shape.workers, outputRoom).Run(document)) {
        ConvertInline(reader, document, Worker(settings), outputRoom);
    }

    WriteTail(document, frame, templates, settings.conversion, EncodingOf(settings));
    document.Flush();
}

namespace {

// The charset a run read its input as, for -v.
std::string ReadAs(const TextInput& in) {
    if (in.ascii()) return "ASCII";
    return std::string(detect::DisplayName(in.charset()));
}

// Converts the inputs, one after another as one text, into file.
void ConvertInputs(const Settings& settings, const std::vector<std::string>& inputs,
                   const std::string& file, const TemplateFiles& templates, std::ostream& err) {
    WriteInputs(
        settings, inputs, file, err, [&](TextInput& in, ByteSink& out, const Settings& run) {
            const Frame frame = AssembleFrame(
                run.conversion, templates, [](const std::string&) {}, in.engine());
            if (!frame.complete) {  // there when the run began
                throw Failure(kExitConversionError, "a template went missing during the run");
            }
            ConvertStream(in, out, frame, run, DefaultShape(), &templates);
        });
}

// Runs one conversion; its failure is reported and becomes the status.
int Reported(std::ostream& err, const std::function<void()>& run) {
    try {
        run();
        return kExitOk;
    } catch (const Failure& f) {
        err << kProgramName << ": " << f.what() << '\n';
        return f.status();
    } catch (const std::runtime_error& e) {  // a template's read error, from the assembler
        err << kProgramName << ": " << e.what() << '\n';
        return kExitConversionError;
    } catch (const std::bad_alloc&) {
        // Unwinding has dropped the new output file; the old one stays.
        err << kProgramName << ": out of memory\n";
        return kExitFailure;
    }
}

std::string Joined(const std::vector<std::filesystem::path>& folders) {
    std::string all;
    for (const auto& folder : folders)
        all += (all.empty() ? "" : ", ") + platform::Utf8FromPath(folder);
    return all.empty() ? "no folder" : all;
}

// Whether every template the options need is there; if not, says which and
// where they were looked for.
bool TemplatesFound(const Settings& settings, const TemplateFiles& templates, std::ostream& err) {
    const Frame frame = AssembleFrame(
        settings.conversion, templates, [](const std::string&) {}, settings.to);
    for (const std::string& name : templates.Missing()) {
        err << kProgramName << ": template " << name << " not found in "
            << Joined(templates.SearchPath()) << '\n';
    }
    return frame.complete;
}

// A header that declares another charset than the output's: where, on
// standard error.
void WarnOfDeclaration(const Settings& settings, const TemplateFiles& templates,
                       std::ostream& err) {
    if (!settings.conversion.HTMLBox) return;
    const std::string head = templates.Head(kHeaderTemplate, kPrescanBytes);
    const std::optional<CharsetDeclaration> declared =
        ForeignDeclaration(head, settings.conversion, settings.to);
    if (!declared) return;
    const std::string_view before = std::string_view(head).substr(0, declared->offset);
    const auto line = std::count(before.begin(), before.end(), '\n') + 1;
    const std::size_t lineStart = before.rfind('\n');
    const std::size_t column =
        declared->offset - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
    err << kProgramName << ": " << platform::Utf8FromPath(templates.PathOf(kHeaderTemplate)) << ":"
        << line << ":" << column << ": warning: the template declares charset " << declared->label
        << ", the output is " << CharsetLabel(settings.to) << "; the template is used as it is\n";
}

// DIR/NAME.htm for each input, or a message saying why not: two inputs
// would share one, or one would overwrite another input.
std::optional<std::string> OutputNames(const Settings& settings,
                                       std::vector<std::string>& outputs) {
    namespace fs = std::filesystem;
    using platform::PathFromUtf8;
    if (std::error_code ec; !fs::is_directory(PathFromUtf8(settings.outputDir), ec)) {
        return settings.outputDir + " is no folder to write to";
    }
    std::map<std::string, std::string> seen;  // output to input
    for (const std::string& input : settings.inputs) {
        fs::path name = PathFromUtf8(input).stem();
        name += settings.conversion.PhpBox ? ".php" : ".htm";
        const std::string output = platform::Utf8FromPath(PathFromUtf8(settings.outputDir) / name);
        const auto [at, added] = seen.emplace(output, input);
        if (!added) return input + " and " + at->second + " would both be written to " + output;
        for (const std::string& other : settings.inputs) {
            std::error_code ec;
            if (other != input && fs::equivalent(PathFromUtf8(output), PathFromUtf8(other), ec)) {
                return "the output of " + input + ", " + output + ", is the input " + other;
            }
        }
        outputs.push_back(output);
    }
    return std::nullopt;
}

}  // namespace

void WriteInputs(const Settings& settings, const std::vector<std::string>& inputs,
                 const std::string& file, std::ostream& err, const TextWriter& write) {
    TextInput in(inputs, settings.from, settings.to);
    if (settings.verbose) {
        err << kProgramName << ": " << in.Names() << ": read as " << ReadAs(in) << '\n';
    }
    Settings run = settings;
    run.utf8 = in.engine() == Encoding::Utf8;
    run.checked = true;  // TextInput has checked it and dropped its mark
    const auto stream = [&](ByteSink& out) {
        if (run.utf8 && settings.to == Encoding::Windows1251) {
            Cp1251Output cp1251(out);
            write(in, cp1251, run);
            cp1251.Finish();
        } else {
            write(in, out, run);
        }
    };
    if (file.empty()) {
        StandardOutput out;
        stream(out);
    } else {
        // Unless committed, the new file is dropped: a failed run leaves the old one.
        OutputFile out(file);
        stream(out);
        out.Commit();
    }
}

int Convert(const Settings& settings, std::ostream& err) {
    std::optional<TemplateFiles> templates;
    std::vector<std::string> outputs;
    bool found = false;
    const int setup = Reported(err, [&] {
        templates.emplace(TemplateSearchPath(settings.templateDir, settings.to));
        if (!settings.outputDir.empty()) {
            if (const auto clash = OutputNames(settings, outputs)) {
                throw Failure(kExitFailure, *clash);
            }
        }
        found = TemplatesFound(settings, *templates, err);
        if (found) WarnOfDeclaration(settings, *templates, err);
    });
    if (setup != kExitOk) return setup;
    if (!found) return kExitConversionError;
    if (settings.outputDir.empty()) {
        return Reported(err, [&] {
            ConvertInputs(settings, settings.inputs, settings.output, *templates, err);
        });
    }
    int worst = kExitOk;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        worst =
            std::max(worst, Reported(err, [&] {
                         ConvertInputs(settings, {settings.inputs[i]}, outputs[i], *templates, err);
                     }));
    }
    return worst;
}

}  // namespace zorvane::cli
