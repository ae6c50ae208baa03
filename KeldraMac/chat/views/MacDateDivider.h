#pragma once

#include "core/Timestamp.h"

#include <QLocale>
#include <QTimeZone>
#include <QWidget>

class QLabel;

namespace keldra {

// A thin rule with the day and time of the messages below it in the middle, in capitals:
// "TODAY · 3:04 PM", "YESTERDAY · …", or the weekday, month and day before the time.
class MacDateDivider : public QWidget {
    Q_OBJECT

public:
    explicit MacDateDivider(Timestamp date, QWidget* parent = nullptr);

    Timestamp date() const { return date_; }
    // The label's text as last drawn, before it is shown in capitals.
    QString text() const;
    QLabel* label() const { return label_; }

    // The divider's text for an instant, "Today" and "Yesterday" measured from now, in the zone
    // and locale given.
    static QString dateDividerLabel(Timestamp date, Timestamp now, const QTimeZone& zone = QTimeZone::systemTimeZone(),
                                    const QLocale& locale = QLocale());

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    Timestamp date_;
    QString text_;
    QLabel* label_ = nullptr;
};

} // namespace keldra
