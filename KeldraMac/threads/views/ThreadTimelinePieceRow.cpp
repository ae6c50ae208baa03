/*
 * Builds one strip of a source's sheet: a rail beside a card whose torn outline comes from the
 * piece's own tear seeds. The piece's role decides what the card holds: an opening piece gets the
 * header, a closing one the source link, and a single piece both. Highlighting, the origin mark
 * and clicks are handled by the base class through card_, origin_ and opens_, which the
 * constructor and addHeader fill in.
 */
#include "threads/views/ThreadTimelinePieceRow.h"

#include "threads/views/TimelineRowParts.h"
#include "threads/views/TornPaperShape.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace keldra {

namespace {

using PieceRole = ThreadTimelineBuilder::Piece::Role;

// Keeps the text clear of the torn band, which reaches 0.7 × 9 points into the sheet.
constexpr int tornPadding = 15;
constexpr int straightPadding = 12;

// A single piece is both the start and the end of its sheet, so it passes this test and
// closesSheet; a piece between top and bottom passes neither.
bool opensSheet(PieceRole role)
{
    return role == PieceRole::single || role == PieceRole::top;
}

bool closesSheet(PieceRole role)
{
    return role == PieceRole::single || role == PieceRole::bottom;
}

} // namespace

// The piece is moved into piece_ in the initialiser list, so the body reads piece_ and never the
// emptied parameter.
ThreadTimelinePieceRow::ThreadTimelinePieceRow(ThreadTimelineBuilder::Piece piece, bool isOrigin, bool isHighlighted,
                                               std::function<void()> onOpen, QWidget* parent)
    : ThreadTimelineSourceRow(std::move(onOpen), parent), piece_(std::move(piece))
{
    setObjectName(QStringLiteral("thread-timeline-piece"));
    const std::optional<ThreadTimelineBuilder::SourceTarget> target = ThreadTimelineBuilder::sourceTarget(piece_.entry);
    // The base class calls onOpen only while this is set, so a piece without a target neither
    // shows the hand cursor nor reacts to a click.
    opens_ = target.has_value();
    if (opens_)
        setCursor(Qt::PointingHandCursor);

    const TornPaperShape shape{piece_.topTearSeed(), piece_.bottomTearSeed(), 16, TornEdge{}};
    // The shape is captured by value because the card asks for its path after this constructor has
    // returned.
    card_ = new TimelineCard([shape](const QRectF& rect) { return shape.path(rect); }, this);
    card_->setHighlighted(isHighlighted);
    auto* stack = new QVBoxLayout(card_);
    // A tear reaches 6.3 points inward, so 15 points of padding leave at least 8.7 between it and
    // the text; an edge without a seam keeps the plain 12.
    stack->setContentsMargins(straightPadding, shape.topSeam ? tornPadding : straightPadding, straightPadding,
                              shape.bottomSeam ? tornPadding : straightPadding);
    stack->setSpacing(4);
    if (opensSheet(piece_.role))
        addHeader(*stack, isOrigin);

    stack->addWidget(timeline_row_parts::bodyText(QStringLiteral("thread-timeline-text"),
                                                  piece_.entry.text.value_or(QString()),
                                                  Fonts::named(QStringLiteral("Charter-Roman"), 14),
                                                  Palette::bodyInk, 3, card_));
    // Upper pieces of an openable source show no link, yet a click on them still opens it, because
    // opens_ depends on the target alone.
    if (target && closesSheet(piece_.role)) {
        stack->addWidget(timeline_row_parts::sourceLink(*target, card_));
    }

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const auto railStyle = piece_.role == PieceRole::single ? TimelineRail::Style::dotAbove
                                                       : TimelineRail::Style::dotCentred;
    row->addWidget(new TimelineRail(railStyle, 8, Palette::accent, this));
    row->addWidget(card_, 1);
}

// Appends to the stack, so it has to run after card_ exists and before the body text is added.
void ThreadTimelinePieceRow::addHeader(QVBoxLayout& stack, bool isOrigin)
{
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    const bool isEmail = piece_.source == ThreadTimelineBuilder::SourceKind::email;
    // The transcript label keeps one fixed green in both appearances.
    const PaletteWidgets::Role labelColor = isEmail ? Palette::strongBlue : [] { return QColor(45, 106, 79); };
    line->addWidget(timeline_row_parts::sourceLabel(isEmail ? QStringLiteral("envelope") : QStringLiteral("waveform"),
                                                    piece_.title, labelColor, card_));
    // The badge is created even when hidden, so that setOrigin can show it later. Pieces without a
    // header leave origin_ null and ignore the mark.
    origin_ = timeline_row_parts::originBadge(card_);
    origin_->setVisible(isOrigin);
    line->addWidget(origin_);
    line->addStretch(1);
    if (piece_.date)
        line->addWidget(timeline_row_parts::dateLabel(*piece_.date, card_));
    stack.addLayout(line);

    if (piece_.address) {
        QLabel* address = Labels::plainText(QStringLiteral("thread-timeline-address"), Fonts::system(10), card_);
        address->setText(*piece_.address);
        PaletteWidgets::followTextColour(*address, Palette::faintInk);
        stack.addWidget(address);
    }
    if (piece_.subject)
        stack.addWidget(timeline_row_parts::bodyText(QStringLiteral("thread-timeline-subject"), *piece_.subject,
                                                     Fonts::system(13, QFont::DemiBold), Palette::bodyInk, 2,
                                                     card_));
    stack.addSpacing(2);
}

} // namespace keldra
