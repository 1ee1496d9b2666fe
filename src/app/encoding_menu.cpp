// SPDX-License-Identifier: MIT
#include "encoding_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTextDocument>
#include <utility>

#include "platform/core/codec.h"
#include "platform/core/text_file.h"
#include "platform/widgets/guard.h"
#include "platform/widgets/memo.h"
#include "status_bar.h"

namespace zorvane::app {

namespace {

using detect::Charset;

// The menu lists the encodings in this order, and each item carries its enum value as an int,
// which load() casts back.
constexpr Charset kChoices[] = {Charset::Windows1251, Charset::Koi8R,    Charset::Koi8U,
                                Charset::Ibm866,      Charset::Iso88595, Charset::MacCyrillic,
                                Charset::Utf8,        Charset::Utf16LE,  Charset::Utf16BE};

// One function for the whole program, shared by every menu and built on first use.
EncodingMenu::Question& Replacement() {
    static EncodingMenu::Question question;
    return question;
}

// Only a click on "Да" gives true; closing the box in another way counts as a refusal, so the
// edited text stays.
bool Ask(const QString& text) {
    if (Replacement()) return Replacement()(text);
    QMessageBox box(QMessageBox::Question, QString::fromUtf8("Кодировка"), text);
    QPushButton* yes = box.addButton(QString::fromUtf8("Да"), QMessageBox::YesRole);
    box.addButton(QString::fromUtf8("Нет"), QMessageBox::NoRole);
    box.exec();
    return box.clickedButton() == yes;
}

}  // namespace

EncodingMenu::EncodingMenu(QMenu* fileMenu, QAction* before, platform::Memo* input,
                           platform::Memo* output, StatusBar* status,
                           std::function<void(const QString&)> reopen, QObject* parent)
    : QObject(parent),
      menu_(new QMenu(QString::fromUtf8("&Кодировка"), fileMenu)),
      group_(new QActionGroup(this)),
      input_(input),
      output_(output),
      status_(status),
      reopen_(std::move(reopen)) {
    auto add = [this](const QString& caption, QVariant data) {
        QAction* a = menu_->addAction(caption);
        a->setCheckable(true);
        a->setData(std::move(data));
        group_->addAction(a);
        return a;
    };
    // The invalid QVariant is what marks this item as automatic: item() and load() recognise it by
    // isValid(), not by its caption.
    automatic_ = add(QString::fromUtf8("&Автоматически"), QVariant());
    menu_->addSeparator();
    for (const Charset c : kChoices)
        add(QString::fromLatin1(detect::DisplayName(c)), QVariant(static_cast<int>(c)));
    automatic_->setChecked(true);
    chosen_ = automatic_;
    fileMenu->insertMenu(before, menu_);
    menu_->setEnabled(false);  // until a file is opened
    // The group emits triggered when the user activates an item, not on setChecked, so choose()
    // and load() can move the check mark without starting another read.
    connect(group_, &QActionGroup::triggered, this,
            platform::guarded([this](QAction* a) { choose(a); }));
    connect(input_, &platform::Memo::changed, this, &EncodingMenu::inputChanged);
}

// Validity is tested before the number, because toInt() of the automatic item's empty data is 0
// and could pass for an encoding. An encoding without an item gives nullptr.
QAction* EncodingMenu::item(std::optional<Charset> charset) const {
    for (QAction* a : group_->actions()) {
        const QVariant data = a->data();
        if (charset ? data.isValid() && data.toInt() == static_cast<int>(*charset)
                    : !data.isValid())
            return a;
    }
    return nullptr;
}

void EncodingMenu::setQuestion(Question question) { Replacement() = std::move(question); }

void EncodingMenu::load(const QString& path, std::string_view bytes) {
    // A file opened anew is judged afresh.
    if (!std::exchange(rereading_, false)) {
        // choose() sets rereading_ before it calls reopen_, so only a read that did not come from
        // this menu resets the choice. The exchange also clears the flag, which tells choose()
        // that load() was reached.
        automatic_->setChecked(true);
        chosen_ = automatic_;
    }
    const QVariant forced = chosen_->data();
    const platform::DecodedText decoded =
        forced.isValid() ? platform::ReadTextFileAs(bytes, static_cast<Charset>(forced.toInt()))
                         : platform::DecodeTextFile(bytes);
    input_->clearText();
    output_->clearText();
    if (fill_) {
        fill_(decoded.text);
    } else {
        input_->setUnicodeText(decoded.text);
    }
    path_ = path;
    menu_->setEnabled(true);
    // The text as decoded, shared rather than copied; compared only when the
    // document has changed since.
    loaded_ = decoded.text;
    // Taken after the fill, since filling changes the document too; a number read earlier would
    // make a fresh text look altered to edited().
    loadedRevision_ = input_->document()->revision();
    // After the text, whose change would empty the panel again.
    status_->setPanelText(0, decoded.encoding);
}

void EncodingMenu::choose(QAction* item) {
    // Picking the item already checked still triggers it, and would otherwise read the file again
    // for nothing.
    if (item == chosen_) return;
    if (edited() &&
        !Ask(QString::fromUtf8("Исходный текст изменён после открытия файла. Прочитать файл "
                               "заново в кодировке «%1»? Изменения будут потеряны.")
                 .arg(item->text().remove(u'&')))) {
        // The group has already checked the clicked item by now; checking the old one again
        // unchecks it, as the group is exclusive.
        chosen_->setChecked(true);
        return;
    }
    QAction* const previous = std::exchange(chosen_, item);
    // Both chosen_ and this flag must be set before the call, because load() runs inside it and
    // takes the encoding from chosen_.
    rereading_ = true;
    try {
        reopen_(path_);
    } catch (...) {
        // An exception may come before load() clears the flag; left set, it would make the next
        // opened file keep this choice instead of being judged automatically.
        rereading_ = false;
        chosen_ = previous;
        previous->setChecked(true);
        throw;
    }
    // A file that could not be read again leaves the text and its encoding.
    if (std::exchange(rereading_, false)) {
        // The flag is still set only if reopen_ returned without reaching load(), so the check
        // mark goes back to the encoding the text was really read in.
        chosen_ = previous;
        previous->setChecked(true);
    }
}

bool EncodingMenu::edited() const {
    // An equal revision proves the text untouched without copying it. A different one proves
    // nothing, as an edit may have been reversed, so the texts are then compared.
    if (input_->document()->revision() == loadedRevision_) return false;
    // The loaded text as the pane gives it back: every break a CR LF.
    QString loaded = platform::OneLfPerBreak(loaded_);
    // U+2029 also starts a new paragraph in the document and comes back as an ordinary break, so a
    // loaded "a", U+2029, "b" is compared as "a\r\nb".
    loaded.replace(QChar::ParagraphSeparator, u'\n');
    loaded.replace(u'\n', QStringLiteral("\r\n"));
    return input_->unicodeText() != loaded;
}

void EncodingMenu::inputChanged() {
    // Asked of the document: a copy of a large text on every keystroke costs milliseconds.
    if (input_->document()->isEmpty()) status_->setPanelText(0, QString());
}

}  // namespace zorvane::app
