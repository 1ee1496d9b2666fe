#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assembler.h"

namespace zorvane::platform {

// The lines of a template file: LF or CR LF ends a line; a CR not followed by LF is
// dropped and the line goes on; a last line without a break counts; a Ctrl-Z
// at the start of a line ends the file.  Other bytes, NUL included, are kept.
//   SplitTemplateLines("a\r\nb\rc\n\x1Ad") == {"a", "bc"}
std::vector<std::string> SplitTemplateLines(std::string_view bytes);

// The templates as files of one directory, read afresh at every call with the
// standard library only, so it works without a QCoreApplication.
class TemplateDirectory final : public zorvane::TemplateSource {
public:
    explicit TemplateDirectory(std::filesystem::path directory);

    // Nothing when directory/fileName cannot be opened for reading (missing, a
    // directory, no permission); std::runtime_error on a read error after that.
    std::optional<std::vector<std::string>> ReadLines(std::string_view fileName) const override;

private:
    std::filesystem::path directory_;
};

}  // namespace zorvane::platform
