#pragma once

#include "home/HomeTime.h"

#include <QAbstractButton>

namespace keldra {

// One row of the home day and week view: the time or "All day", the kind's symbol, the title (two
// lines at most) and the detail line. Subdued calendar events have no background and a lighter
// title. Painted, so that it follows the appearance without restyling.
class HomeTimeRow : public QAbstractButton {
    Q_OBJECT

public:
    HomeTimeRow(HomeTimeItem item, QString timeText, QWidget* parent = nullptr);

    const HomeTimeItem& item() const { return item_; }
    const QString& timeText() const { return timeText_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect titleRect(int width) const;

    HomeTimeItem item_;
    QString timeText_;
};

} // namespace keldra
