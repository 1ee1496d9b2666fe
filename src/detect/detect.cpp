#include "detect/detect.h"

#include <algorithm>

namespace zorvane::detect {

namespace {

// Whether text is UTF-8 throughout; a sequence cut by the end of an
// incomplete sample counts as whole.
bool ValidUtf8(std::string_view text, bool complete) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        std::size_t n;
        unsigned char lo = 0x80, hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            n = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            n = 2;
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            n = 3;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        ++p;
        for (std::size_t i = 0; i < n; ++i, ++p) {
            if (p == end) return !complete;
            const unsigned char c = *p;
            if (c < (i == 0 ? lo : 0x80) || c > (i == 0 ? hi : 0xBF)) return false;
        }
    }
    return true;
}

}  // namespace

Detection Detect(std::string_view sample, bool complete) {
    Detection d;
    if (sample.starts_with("\xEF\xBB\xBF") && ValidUtf8(sample.substr(3), complete)) {
        d.charset = Charset::Utf8;
        d.markLength = 3;
        return d;
    }
    if (std::none_of(sample.begin(), sample.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        d.ascii = true;
        return d;
    }
    if (ValidUtf8(sample, complete)) d.charset = Charset::Utf8;
    return d;
}

}  // namespace zorvane::detect
