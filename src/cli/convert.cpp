#include "cli/convert.h"

#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "cli/failure.h"
#include "cli/line_splitter.h"
#include "cli/utf8.h"
#include "platform/core/template_reader.h"

namespace zorvane::cli {

void ConvertStream(ByteSource& in, ByteSink& out, const Frame& frame, const Settings& settings,
                   std::size_t blockSize) {
    std::optional<Utf8Output> utf8Out;
    ByteSink& sink = settings.utf8 ? utf8Out.emplace(out) : out;
    DocumentStream document(settings.conversion, settings.lf, sink, blockSize);
    document.WriteLines(frame.head);

    LineSplitter splitter;
    Utf8Decoder decoder;
    std::string block(blockSize, '\0');
    std::string decoded;
    while (const std::size_t n = in.Read(block.data(), block.size())) {
        std::string_view bytes(block.data(), n);
        if (settings.utf8) {
            decoded.clear();
            decoder.Decode(bytes, decoded);
            bytes = decoded;
        }
        splitter.Feed(bytes, document);
    }
    if (settings.utf8) decoder.Finish();
    splitter.Finish(document);

    document.WriteLines(frame.tail);
    document.Flush();
}

int Convert(const Settings& settings, std::ostream& err) {
    try {
        InputFile in(settings.input);

        const platform::TemplateDirectory templates(settings.templateDir);
        Frame frame;
        try {
            frame = AssembleFrame(settings.conversion, templates, [&err](const std::string& m) {
                err << kProgramName << ": " << m << '\n';
            });
        } catch (const std::runtime_error& e) {
            throw Failure(kExitConversionError, e.what());
        }
        if (!frame.complete) return kExitConversionError;

        if (settings.output.empty()) {
            StandardOutput out;
            ConvertStream(in, out, frame, settings);
        } else {
            OutputFile out(settings.output);
            ConvertStream(in, out, frame, settings);
            out.Commit();
        }
        return kExitOk;
    } catch (const Failure& f) {
        err << kProgramName << ": " << f.what() << '\n';
        return f.status();
    }
}

}  // namespace zorvane::cli
