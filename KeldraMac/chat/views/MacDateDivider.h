#pragma once

#include "core/Timestamp.h"

#include <QDateTime>
#include <QWidget>

namespace keldra {

// A thin rule with the day of the messages below it in the middle: "Today", "Yesterday", the
// weekday and date this year, or the full date of an earlier year.
class MacDateDivider : public QWidget {
    Q_OBJECT

public:
    explicit MacDateDivider(Timestamp date, QWidget* parent = nullptr);

    Timestamp date() const { return date_; }
    QString text() const;
    // The day's label for an instant, both read in the local time zone.
    static QString label(const QDateTime& date, const QDateTime& now);

private:
    Timestamp date_;
    QString text_;
};

} // namespace keldra
