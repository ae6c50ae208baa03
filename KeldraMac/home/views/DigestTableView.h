#pragma once

#include "home/DigestRows.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <vector>

namespace keldra {

// A titled table of digest rows: a tinted disc with the section's symbol, the title in capitals,
// and the rows on one card with separators between them.
class DigestTableView : public QWidget {
    Q_OBJECT

public:
    DigestTableView(const QString& title, const QString& icon, const QColor& color, std::vector<DigestRow> rows,
                    Timestamp now, const UserCalendar& calendar, QWidget* parent = nullptr);
};

} // namespace keldra
