// SPDX-License-Identifier: MIT
#include "status_bar.h"

#include <QPainter>
#include <QSizeGrip>
#include <QStyleOptionFrame>
#include <algorithm>
#include <cstdlib>

namespace zorvane::app {

StatusBar::StatusBar(QWidget* parent) : QWidget(parent), grip_(new QSizeGrip(this)) {
    grip_->resize(grip_->sizeHint());
}

void StatusBar::setPanelWidths(std::vector<int> widths) {
    widths_ = std::move(widths);
    update();
}

void StatusBar::resizeEvent(QResizeEvent*) {
    grip_->move(width() - grip_->width(), height() - grip_->height());
}

void StatusBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    int left = 0;
    for (std::size_t i = 0; i < widths_.size(); ++i) {
        const bool last = i + 1 == widths_.size();
        const int w = last ? std::max(widths_[i], width() - left) : widths_[i];
        QStyleOptionFrame frame;
        frame.initFrom(this);
        frame.rect = QRect(left, 2, w - 2, height() - 2);
        frame.state |= QStyle::State_Sunken;
        frame.lineWidth = 1;
        style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
        if (i < texts_.size() && !texts_[i].isEmpty()) {
            const QRect inside = frame.rect.adjusted(4, 1, -2, -1);
            painter.drawText(inside, Qt::AlignLeft | Qt::AlignVCenter,
                             fontMetrics().elidedText(texts_[i], Qt::ElideRight, inside.width()));
        }
        left += w;
    }
}

void StatusBar::setPanelText(std::size_t panel, const QString& text) {
    if (texts_.size() <= panel) texts_.resize(panel + 1);
    texts_[panel] = text;
    update();
}

QString StatusBar::panelText(std::size_t panel) const {
    return panel < texts_.size() ? texts_[panel] : QString();
}

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent) {
    setTextVisible(false);
    display();
}

void ProgressBar::setMin(int value) {
    started_.start();  // a run sets the minimum first
    min_ = value;
    max_ = std::max(max_, min_);
    setPosition(position_);
}

void ProgressBar::setMax(int value) {
    max_ = value;
    min_ = std::min(min_, max_);
    setPosition(position_);
}

void ProgressBar::stepBy(int amount) { setPosition(position_ + amount); }

void ProgressBar::setPosition(int value) {
    position_ = std::clamp(value, min_, max_);
    display();
}

void ProgressBar::display() {
    // Qt draws minimum == maximum as a busy bar; an empty range is an empty bar here.
    const int qtMax = max_ > min_ ? max_ : min_ + 1;
    if (minimum() != min_ || maximum() != qtMax) setRange(min_, qtMax);
    const int shown = value();
    if (shown == position_) return;
    // Qt repaints at once for every new value, and a run steps once per line:
    // the widget hears of a step only when it moves the bar by a pixel and a
    // few frames have passed, and of a return to the start always, so a long
    // run still shows a moving bar.  A run that ends within those few frames
    // (a keystroke's) is back at the start before anyone could see a step.
    if (position_ != min_) {
        const qint64 moved = std::abs(qint64{position_} - shown);
        if (moved * std::max(width(), 1) < qint64{qtMax} - min_) return;
        constexpr qint64 kRepaintEveryMs = 40;
        if (shown_.isValid() && shown_.elapsed() < kRepaintEveryMs) return;
        if (started_.isValid() && started_.elapsed() < kRepaintEveryMs) return;
    }
    setValue(position_);
    shown_.start();
}
}  // namespace zorvane::app
