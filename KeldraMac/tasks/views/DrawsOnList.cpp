/*
 * Shows the context points of a step as a column of plain-text entries, and offers them behind a
 * button that states their number. The button keeps its own copy of the points and builds a new
 * list in a new popup at each press, so nothing is carried over between openings. The popup is
 * measured from the wrapped text before it is shown.
 */
#include "tasks/views/DrawsOnList.h"

#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace keldra {

namespace {

constexpr int popoverWidth = 420;
constexpr int popoverMaxHeight = 480;

// Plain text format keeps markup in a point visible as typed. Word wrap makes the label's height
// depend on its width, which is why showPopover asks for a height at a given width.
QLabel* pointText(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    label->setAccessibleName(text);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QWidget* quoted(const QString& quote, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    auto* bar = new QFrame(holder);
    bar->setFixedWidth(2);
    // A plain widget paints its Window colour only with auto fill on; without this the bar would
    // be invisible.
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, Palette::separator());
    bar->setPalette(palette);
    line->addWidget(bar);
    line->addWidget(pointText(QStringLiteral("\u201C") + quote + QStringLiteral("\u201D"),
                              Fonts::named(QStringLiteral("Charter-Italic"), 14), Palette::secondaryLabel(), holder), 1);
    return holder;
}

} // namespace

DrawsOnList::DrawsOnList(const std::vector<ContextPoint>& points, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    for (const ContextPoint& point : points) {
        auto* entry = new QVBoxLayout;
        entry->setSpacing(4);
        entry->addWidget(pointText(point.label, Fonts::system(12, QFont::DemiBold), Palette::secondaryLabel(), this));
        entry->addWidget(pointText(point.content, Fonts::named(QStringLiteral("Charter-Roman"), 14), Palette::ink(), this));
        // A missing quote and an empty one are treated alike, so no bar stands beside an empty
        // pair of quotation marks.
        if (point.sourceQuote && !point.sourceQuote->isEmpty())
            entry->addWidget(quoted(*point.sourceQuote, this));
        column->addLayout(entry);
    }
    // Takes up spare height, so that a short list stays at the top with its spacing unchanged.
    column->addStretch();
}

QString DrawsOnButton::countText(std::size_t count)
{
    return count == 1 ? tr("1 source") : tr("%1 sources").arg(count);
}

DrawsOnButton::DrawsOnButton(std::vector<ContextPoint> points, QWidget* parent)
    : QPushButton(countText(points.size()), parent)
    , points_(std::move(points))
{
    setObjectName(QStringLiteral("step-context-points"));
    setAccessibleName(countText(points_.size()));
    setFlat(true);
    setFont(Fonts::system(13));
    // Right-to-left layout puts the icon after the text instead of before it.
    setLayoutDirection(Qt::RightToLeft);
    if (Symbols::exists(QStringLiteral("info.circle")))
        setIcon(Symbols::icon(QStringLiteral("info.circle"), 13, Palette::secondaryLabel()));
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; padding: 0; }"));
    connect(this, &QPushButton::clicked, this, &DrawsOnButton::showPopover);
}

// A frameless popup: a click elsewhere closes it, and the next press opens it again.
void DrawsOnButton::showPopover()
{
    auto* popover = new QFrame(this, Qt::Popup | Qt::FramelessWindowHint);
    popover->setObjectName(QStringLiteral("step-draws-on"));
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(popover);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(popover);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new DrawsOnList(points_, scroll);
    // Set before the measuring below, since the margins take width from the text and add to the
    // height.
    list->setContentsMargins(16, 16, 16, 16);
    scroll->setWidget(list);
    layout->addWidget(scroll);
    // The list's height at the width inside the popover's frame, up to 480 points with the frame;
    // only taller lists scroll.
    const int frame = popover->frameWidth();
    const int inner = popoverWidth - 2 * frame;
    // With a frame of 1 the list is measured at 418: a height of 300 gives a popover of 302, while
    // 600 gives 602, which is cut to 480 and scrolls.
    const int wanted = (list->hasHeightForWidth() ? list->heightForWidth(inner) : list->sizeHint().height()) + 2 * frame;
    popover->setFixedSize(popoverWidth, std::min(popoverMaxHeight, wanted));
    // Lets showsPopover answer without a flag of its own; closing deletes the popover, and the
    // pointer then reads null.
    popover_ = popover;
    popover->move(mapToGlobal(QPoint(0, height())));
    popover->show();
}

} // namespace keldra
