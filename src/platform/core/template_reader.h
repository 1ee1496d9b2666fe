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

// The templates as files of a directory, read afresh at every call with the
// standard library only, so it works without a QCoreApplication.  Given
// several directories, each file comes from the first one that has an entry
// of its name; a file that is there but cannot be read is not looked for
// further, so the user hears of it.
class TemplateDirectory final : public zorvane::TemplateSource {
public:
    explicit TemplateDirectory(std::filesystem::path directory);
    explicit TemplateDirectory(std::vector<std::filesystem::path> searchPath);

    // Nothing when directory/fileName cannot be opened for reading (missing, a
    // directory, no permission); std::runtime_error on a read error after that.
    std::optional<std::vector<std::string>> ReadLines(std::string_view fileName) const override;

private:
    std::vector<std::filesystem::path> searchPath_;
};

}  // namespace zorvane::platform
