// SPDX-License-Identifier: MIT
// The page's engine as JavaScript sees it (embind): app.mjs makes one
// PageEngine and calls it on every keystroke.

#include <emscripten/bind.h>

#include <string>
#include <string_view>

#include "page_session.h"
#include "platform/files/save_name.h"

namespace zorvane::web {

namespace {

using emscripten::val;

// Every option the page has, by the control names the window uses.
struct OptionField {
    std::string_view name;
    bool ConversionOptions::*flag = nullptr;
    int ConversionOptions::*index = nullptr;
};
constexpr OptionField kOptions[] = {
    {"InHtmlBox", &ConversionOptions::InHtmlBox},
    {"PhpBox", &ConversionOptions::PhpBox},
    {"HTMLBox", &ConversionOptions::HTMLBox},
    {"SemiBox", &ConversionOptions::SemiBox},
    {"HexBox", &ConversionOptions::HexBox},
    {"ParBox", &ConversionOptions::ParBox},
    {"ListBox", &ConversionOptions::ListBox},
    {"MPAscii", &ConversionOptions::MPAscii},
    {"MPHtml5", &ConversionOptions::MPHtml5},
    {"PAlignBox", nullptr, &ConversionOptions::PAlignBox},
    {"LAlignBox", nullptr, &ConversionOptions::LAlignBox},
    {"LTypeBox", nullptr, &ConversionOptions::LTypeBox},
};

class PageEngine {
public:
    // False for a name the engine does not know, so that the page's table
    // and this one cannot drift apart unseen.
    bool setOption(const std::string& name, int value) {
        if (name == "MPDecode") {
            session_.decoding() = value != 0;
            return true;
        }
        for (const OptionField& field : kOptions) {
            if (field.name != name) continue;
            if (field.flag) {
                session_.options().*field.flag = value != 0;
            } else {
                session_.options().*field.index = value;
            }
            return true;
        }
        return false;
    }

    // Where the page writes the input's UTF-8 before update: at least
    // `bytes` long, valid until the next call.
    val inputBuffer(std::size_t bytes) {
        if (input_.size() < bytes) input_.resize(bytes);
        return val(emscripten::typed_memory_view(input_.size(),
                                                 reinterpret_cast<unsigned char*>(input_.data())));
    }

    val update(std::size_t length) {
        const LineEdit edit = session_.Update(std::string_view(input_.data(), length));
        val out = val::object();
        out.set("from", edit.from);
        out.set("removed", edit.removed);
        out.set("inserted", edit.inserted);
        out.set("count", edit.count);
        return out;
    }

    std::string lines(std::size_t from, std::size_t to) const { return session_.Lines(from, to); }
    std::string text() const { return session_.Text(); }

    // The Windows-1251 download's bytes, valid until the next call.
    val windows1251() {
        saved_ = session_.Windows1251();
        return val(emscripten::typed_memory_view(saved_.size(),
                                                 reinterpret_cast<unsigned char*>(saved_.data())));
    }

    void chooseTemplate(const std::string& fileName, const std::string& bytes) {
        session_.templates().Choose(fileName, bytes);
    }
    void sampleTemplate(const std::string& fileName) {
        session_.templates().Choose(fileName, std::nullopt);
    }

    val errors() const {
        val out = val::array();
        for (const std::string& message : session_.Errors()) out.call<void>("push", message);
        return out;
    }

private:
    PageSession session_;
    std::string input_;
    std::string saved_;
};

val OpenFile(const std::string& bytes) {
    const OpenedText opened = OpenFileBytes(bytes);
    val out = val::object();
    out.set("text", opened.text);
    out.set("encoding", opened.encoding);
    return out;
}

std::string SaveName(const std::string& chosen, int filterEntry) {
    // The window's rules: a known extension stays, else the type chosen adds one.
    return platform::SaveTargetName(chosen, filterEntry);
}

}  // namespace

EMSCRIPTEN_BINDINGS(zorvane_page) {
    emscripten::class_<PageEngine>("PageEngine")
        .constructor<>()
        .function("setOption", &PageEngine::setOption)
        .function("inputBuffer", &PageEngine::inputBuffer)
        .function("update", &PageEngine::update)
        .function("lines", &PageEngine::lines)
        .function("text", &PageEngine::text)
        .function("windows1251", &PageEngine::windows1251)
        .function("chooseTemplate", &PageEngine::chooseTemplate)
        .function("sampleTemplate", &PageEngine::sampleTemplate)
        .function("errors", &PageEngine::errors);
    emscripten::function("openFile", &OpenFile);
    emscripten::function("saveName", &SaveName);
}

}  // namespace zorvane::web
