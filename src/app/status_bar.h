// SPDX-License-Identifier: MIT
#pragma once

#include <QElapsedTimer>
#include <QProgressBar>
#include <QWidget>
#include <vector>

QT_BEGIN_NAMESPACE
class QSizeGrip;
QT_END_NAMESPACE

namespace zorvane::app {

// A status bar of sunken panels side by side; the last one reaches to the right
// end whatever its width.  A panel may show a text; the window also lays a
// progress bar over one.
class StatusBar : public QWidget {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);
    void setPanelWidths(std::vector<int> widths);
    const std::vector<int>& panelWidths() const { return widths_; }
    void setPanelText(std::size_t panel, const QString& text);
    QString panelText(std::size_t panel) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<int> widths_{50};
    std::vector<QString> texts_;
    QSizeGrip* grip_;
};

// A progress bar with a settable minimum, maximum, step and position that never
// turns into Qt's busy indicator, which Qt shows when minimum equals maximum.
class ProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit ProgressBar(QWidget* parent = nullptr);
    void setMin(int value);
    void setMax(int value);
    void stepBy(int amount);
    void setPosition(int value);
    int min() const { return min_; }
    int max() const { return max_; }
    int position() const { return position_; }

private:
    void display();
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    QElapsedTimer shown_;    // since the widget last showed a new value
    QElapsedTimer started_;  // since the minimum was last set: the run's start
};

}  // namespace zorvane::app
