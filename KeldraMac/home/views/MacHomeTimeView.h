#pragma once

#include "home/HomeTime.h"

#include <QDate>
#include <QWidget>

class QLabel;

namespace keldra {

class Clock;

// The home screen's day or week view: a header that moves between days or weeks and back to today.
// Each view keeps its own anchor, starting today; the home screen builds a fresh one per grain.
class MacHomeTimeView : public QWidget {
    Q_OBJECT

public:
    MacHomeTimeView(HomeTimeGrain grain, const Clock& clock, QWidget* parent = nullptr);

    HomeTimeGrain grain() const { return grain_; }
    QDate anchor() const { return anchor_; }
    // The first and last day shown.
    QDate firstDay() const;
    QDate lastDay() const;
    QString title() const;

    void showPrevious();
    void showToday();
    void showNext();

private:
    void step(int direction);
    void applyAnchor();

    HomeTimeGrain grain_;
    const Clock& clock_;
    QDate anchor_;
    QLabel* title_;
};

} // namespace keldra
