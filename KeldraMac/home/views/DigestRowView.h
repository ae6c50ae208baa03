#pragma once

#include "home/DigestRows.h"

#include <QAbstractButton>

namespace keldra {

// One entry of a digest table: its title and detail, a progress bar, the callout of what moved and
// the Thread's recent changes, with a badge or trailing text at its end. A row that names no Thread
// does not react to clicks.
class DigestRowView : public QAbstractButton {
    Q_OBJECT

public:
    DigestRowView(DigestRow row, Timestamp now, const UserCalendar& calendar, QWidget* parent = nullptr);

    const DigestRow& row() const { return row_; }
    // The bar's fill as a share of its width: 0 to 1, a value that is no number fills it.
    static double barFraction(double progress);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DigestRow row_;
};

} // namespace keldra
