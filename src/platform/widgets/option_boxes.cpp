// SPDX-License-Identifier: MIT
#include "platform/widgets/option_boxes.h"

#include <QAbstractItemModel>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSignalBlocker>

namespace zorvane::platform {
namespace {

// The box's text field; tells whether the edit under way comes from typed
// characters, the only edits that the box completes to an item.
class TypingLineEdit final : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    bool typing() const { return typing_; }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const QString text = event->text();
        const QScopedValueRollback typing(typing_, !text.isEmpty() && text.front().isPrint());
        QLineEdit::keyPressEvent(event);
    }
    void inputMethodEvent(QInputMethodEvent* event) override {
        const QScopedValueRollback typing(typing_, !event->commitString().isEmpty());
        QLineEdit::inputMethodEvent(event);
    }

private:
    bool typing_ = false;
};

}  // namespace

CheckBox::CheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
    // toggled fires for user and program changes alike, and only on a change.
    connect(this, &QCheckBox::toggled, this, [this] { Q_EMIT switched(); });
}

CheckBox::CheckBox(QWidget* parent) : CheckBox(QString(), parent) {}

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    auto* edit = new TypingLineEdit(this);
    setLineEdit(edit);
    // Our own completion selects the item; Qt's would only complete the text.
    setCompleter(nullptr);
    // Return must not add the typed text as a new item.
    setInsertPolicy(NoInsert);
    // QComboBox selects the item whose text the field holds when the field
    // loses the focus or gets Return; this box leaves the selection as it is.
    disconnect(edit, &QLineEdit::editingFinished, this, nullptr);

    connect(this, &QComboBox::activated, this, &ComboBox::userActivated);
    connect(edit, &QLineEdit::textEdited, this, &ComboBox::userEdited);
    // These run after QComboBox's own handlers of the same signals.
    connect(model(), &QAbstractItemModel::rowsAboutToBeInserted, this,
            &ComboBox::itemsAboutToBeInserted);
    connect(model(), &QAbstractItemModel::rowsInserted, this, &ComboBox::itemsInserted);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, &ComboBox::itemsRemoved);
    connect(model(), &QAbstractItemModel::modelReset, this, &ComboBox::itemsRemoved);
}

void ComboBox::selectIndex(int index) {
    if (index < 0 || index >= count()) index = -1;
    selectQuietly(index, false);
    selected_ = index;
}

void ComboBox::selectQuietly(int index, bool keepText) {
    QLineEdit* edit = lineEdit();
    const QString text = edit->text();
    const int cursor = edit->cursorPosition();
    const QSignalBlocker blocker(this);
    setCurrentIndex(index);  // puts the item's text, or none, into the field
    if (keepText && edit->text() != text) {
        edit->setText(text);
        edit->setCursorPosition(cursor);
    }
}

void ComboBox::userActivated(int index) {
    const bool other = index != selected_;
    selected_ = index;
    if (other) Q_EMIT userSelected();
    Q_EMIT edited();
}

void ComboBox::userEdited(const QString& text) {
    QLineEdit* edit = lineEdit();
    int index = -1;
    const bool typedAtEnd = static_cast<TypingLineEdit*>(edit)->typing() && !text.isEmpty() &&
                            edit->cursorPosition() == text.size();
    if (typedAtEnd) {
        for (int i = 0; i < count() && index < 0; ++i) {
            if (itemText(i).startsWith(text, Qt::CaseInsensitive)) index = i;
        }
    }
    if (index >= 0) {
        selectQuietly(index, false);
        const int full = static_cast<int>(itemText(index).size());
        edit->setSelection(static_cast<int>(text.size()), full - static_cast<int>(text.size()));
    } else {
        index = findText(text, Qt::MatchFixedString);  // whole text, any case
        selectQuietly(index, true);
    }
    const bool other = index >= 0 && index != selected_;
    selected_ = index;
    if (other) Q_EMIT userSelected();
    Q_EMIT edited();
}

void ComboBox::itemsAboutToBeInserted() {
    indexBeforeInsert_ = currentIndex();
    textBeforeInsert_ = lineEdit()->text();
}

void ComboBox::itemsInserted() {
    // QComboBox selects the first item that goes into an empty box.
    if (indexBeforeInsert_ < 0 && currentIndex() >= 0) {
        const QSignalBlocker blocker(this);
        setCurrentIndex(-1);
        lineEdit()->setText(textBeforeInsert_);
    }
    selected_ = currentIndex();
}

void ComboBox::itemsRemoved() {
    if (count() == 0) {
        // No items left: the field is emptied too.
        const QSignalBlocker blocker(this);
        lineEdit()->clear();
    }
    selected_ = currentIndex();
}

}  // namespace zorvane::platform
