#pragma once

#include "core/Timestamp.h"
#include "threads/ThreadTimelineBuilder.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QColor>
#include <QPainterPath>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLayout;

namespace keldra {

// The pieces the timeline's rows share: the rail beside the cards, the card surface, and the
// small labels of a card's header.
namespace timeline_row_parts {

// A rail whose dot sits above its line: the dot this far from the top, the line this far below the dot
// (the platform's stack spacing).
constexpr int railTop = 6;
constexpr int railSpacing = 8;

// A card's outline: a rectangle with corners of radius 16.
QPainterPath roundedCard(const QRectF& rect);
// The Origin badge: "Origin" on a green wash.
QLabel* originBadge(QWidget* parent);
// A small bold label in the accent on a wash of it: a work update's kind, a notice's "Provisional".
QLabel* accentBadge(const QString& objectName, const QString& text, QWidget* parent);
// The date in the abbreviated date and short time styles, in the user's zone and locale.
QLabel* dateLabel(Timestamp date, QWidget* parent);
// A symbol with a one-line title, both in one colour.
QWidget* sourceLabel(const QString& symbol, const QString& title, PaletteWidgets::Role colour, QWidget* parent);
// Text of at most `lines` lines, wrapped.
QLabel* bodyText(const QString& objectName, const QString& text, const QFont& font, PaletteWidgets::Role colour,
                 int lines, QWidget* parent);
// The line that says where a card's source opens: "Open in Gmail" for mail, else "View source".
QLabel* sourceLink(const ThreadTimelineBuilder::SourceTarget& target, QWidget* parent);

} // namespace timeline_row_parts

// The column beside a row's card: a dot on a one-point line. A dot either sits near the top above
// the line, or on a line that runs the full height (the inner pieces of a torn sheet).
class TimelineRail : public QWidget {
    Q_OBJECT

public:
    enum class Style { dotAbove, dotCentred };

    TimelineRail(Style style, int dotSide, PaletteWidgets::Role dotColor, QWidget* parent = nullptr,
                 PaletteWidgets::Role lineColor = Palette::border);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Style style_;
    int dotSide_;
    PaletteWidgets::Role dotColor_;
    PaletteWidgets::Role lineColor_;
};

// A card's surface: the shape given for its size, filled, with an outline that thickens and takes
// the accent while highlighted. A highlight comes at once and may go over a while.
class TimelineCard : public QWidget {
    Q_OBJECT

public:
    using Shape = std::function<QPainterPath(const QRectF&)>;

    explicit TimelineCard(Shape shape, QWidget* parent = nullptr);

    bool isHighlighted() const { return isHighlighted_; }
    // The highlight leaves over fadeMilliseconds, ease-out.
    void setHighlighted(bool highlighted, int fadeMilliseconds = 0);
    // How far the outline is drawn highlighted, from 0 to 1.
    qreal highlightLevel() const { return highlightLevel_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Shape shape_;
    bool isHighlighted_ = false;
    qreal highlightLevel_ = 0;
};

} // namespace keldra
