#pragma once

#include "ui/Color.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace keldra {

// The look of a plan section's header: the symbol of its icon tile, the symbol's and the count's
// colour, and the colour the tile's fill and the count's badge are made from.
struct PlanSectionStyle {
    QString icon;
    Color tint;
    Color background;

    static const PlanSectionStyle& context();
    static const PlanSectionStyle& why();
    static const PlanSectionStyle& actions();
    static const PlanSectionStyle& documents();
};

// A plan section's header: the style's icon tile, the title in capitals and a count badge, each
// part but the title only when given, at the leading edge of the full width.
class PlanSectionHeader : public QWidget {
    Q_OBJECT

public:
    PlanSectionHeader(QString title, std::optional<PlanSectionStyle> style, std::optional<int> count,
                      QWidget* parent = nullptr);

    QString shownTitle() const { return title_.toUpper(); }
    const std::optional<int>& count() const { return count_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF badgeRect() const;
    qreal titleX() const;

    QString title_;
    std::optional<PlanSectionStyle> style_;
    std::optional<int> count_;
};

} // namespace keldra
