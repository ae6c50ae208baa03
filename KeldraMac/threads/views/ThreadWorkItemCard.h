#pragma once

#include "api/models/APIThreadWork.h"
#include "threads/views/TintedCard.h"

#include <QLocale>
#include <QTimeZone>

#include <optional>

namespace keldra {

// One piece of work linked to the Thread: its title and progress, a bar while the counts say how
// far it is, where it comes from and what it advances, and a word when it looks finished.
class ThreadWorkItemCard : public TintedCard {
    Q_OBJECT

public:
    explicit ThreadWorkItemCard(const APIThreadWork::Linked& item, QWidget* parent = nullptr);

    // The bar's value out of 1: full once finished, else done over total while both are known and
    // total is at least 1; otherwise no bar.
    static std::optional<double> progressValue(const APIThreadWork::Linked& item);
    // The kind, what the item advances and where it was last seen, joined with " · ".
    static QString detailLine(const APIThreadWork::Linked& item, const QTimeZone& zone, const QLocale& locale);
};

} // namespace keldra
