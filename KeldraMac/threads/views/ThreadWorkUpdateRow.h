#pragma once

#include "api/models/APIThreadWorkUpdate.h"

#include <QWidget>

namespace keldra {

// One update an assistant or the command-line tool posted about the Thread's work: who posted it,
// its kind, its text and an optional link.
class ThreadWorkUpdateRow : public QWidget {
    Q_OBJECT

public:
    explicit ThreadWorkUpdateRow(APIThreadWorkUpdate update, QWidget* parent = nullptr);

    static QString kindBadge(APIThreadWorkUpdate::Kind kind);
};

} // namespace keldra
