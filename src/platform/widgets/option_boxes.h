// SPDX-License-Identifier: MIT
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QString>

namespace zorvane::platform {

// A check box with one click event: switched() once for
// every change of its state, by the user (mouse, space) or by the program
// (setChecked), none when it is set to the state it has.  Synchronous.
class CheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit CheckBox(const QString& text, QWidget* parent = nullptr);
    explicit CheckBox(QWidget* parent = nullptr);

Q_SIGNALS:
    void switched();
};

// An editable drop-down box whose selection changes only as below.
//  - selectedIndex() is -1 when no item is selected: initially (adding items
//    to an empty box selects none, unlike QComboBox), after selectIndex(-1), or
//    when the user edits the text field to something that is no item.
//  - selectIndex() selects from the program and raises nothing.  -1 or an
//    index that is no item clears the selection and the text field.
//    setEditText() sets the text field, selection unchanged.
//    Removing all items empties the text field.
//  - userSelected() (the click event) fires when the user makes another item
//    the selected one: from the list, with the arrow keys or the wheel, or by
//    typing into the text field the beginning of an item's text (any case),
//    which the box then completes to that item, the completed part selected.
//    An edit that leaves the field equal to an item's text (any case) selects
//    that item too.
//  - edited() (the change event) fires for every user selection from the list
//    or the keys and for every user edit of the text field (typing, deleting,
//    cut and paste).
// Use selectIndex(), not QComboBox::setCurrentIndex(), from the program.
class ComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ComboBox(QWidget* parent = nullptr);

    int selectedIndex() const { return currentIndex(); }
    void selectIndex(int index);

Q_SIGNALS:
    void userSelected();
    void edited();

private:
    void userActivated(int index);
    void userEdited(const QString& text);
    void selectQuietly(int index, bool keepText);
    void itemsAboutToBeInserted();
    void itemsInserted();
    void itemsRemoved();

    int selected_ = -1;  // the selection as the user last saw it
    int indexBeforeInsert_ = -1;
    QString textBeforeInsert_;
};

}  // namespace zorvane::platform
