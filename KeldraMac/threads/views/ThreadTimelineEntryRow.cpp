/*
 * Draws one timeline entry as a rail with a dot beside a card, which holds a header line, a short
 * text and, when there is something to open, a link. The constructor builds everything once from
 * entry_; the kind of the entry's metadata picks the symbol and colour, and two static functions
 * pick the title and text with fallbacks for missing data. The same source target decides the
 * cursor, opens_ and the link, so these agree with each other.
 */
#include "threads/views/ThreadTimelineEntryRow.h"

#include "threads/views/TimelineRowParts.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace keldra {

namespace {

using NodeKind = APIThreadNodeMetadata::Kind;

// A generic kind leaves the switch for the fallback below, which would also serve a value outside
// the enum. kindColor() is built the same way, so a new kind needs a case in both.
QString symbolFor(NodeKind kind)
{
    switch (kind) {
    case NodeKind::email:
        return QStringLiteral("envelope");
    case NodeKind::transcript:
        return QStringLiteral("waveform");
    case NodeKind::generic:
        break;
    }
    return QStringLiteral("questionmark.circle");
}

PaletteWidgets::Role kindColor(NodeKind kind)
{
    switch (kind) {
    case NodeKind::email:
        return Palette::strongBlue;
    case NodeKind::transcript:
        return Palette::greenInk;
    case NodeKind::generic:
        break;
    }
    return Palette::faintInk;
}

} // namespace

// The parameter `entry` has been moved from by the time the body runs, so everything below reads
// entry_.
ThreadTimelineEntryRow::ThreadTimelineEntryRow(ThreadTimelineBuilder::Entry entry, bool isOrigin, bool isHighlighted,
                                               std::function<void()> onOpen, QWidget* parent)
    : ThreadTimelineSourceRow(std::move(onOpen), parent), entry_(std::move(entry))
{
    setObjectName(QStringLiteral("thread-timeline-entry"));
    const NodeKind kind = entry_.metadata.kind();
    const std::optional<ThreadTimelineBuilder::SourceTarget> target = ThreadTimelineBuilder::sourceTarget(entry_);
    opens_ = target.has_value();
    if (opens_)
        setCursor(Qt::PointingHandCursor);

    card_ = new TimelineCard(timeline_row_parts::roundedCard, this);
    card_->setHighlighted(isHighlighted);
    auto* stack = new QVBoxLayout(card_);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(4);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(timeline_row_parts::sourceLabel(symbolFor(kind), sourceTitle(entry_), kindColor(kind), card_));
    origin_ = timeline_row_parts::originBadge(card_);
    // The badge is created for every entry and just hidden when this is not the origin, so origin_
    // always points to a widget.
    origin_->setVisible(isOrigin);
    header->addWidget(origin_);
    header->addStretch(1);
    if (entry_.date)
        header->addWidget(timeline_row_parts::dateLabel(*entry_.date, card_));
    stack->addLayout(header);

    stack->addWidget(timeline_row_parts::bodyText(QStringLiteral("thread-timeline-text"), bodyText(entry_),
                                                  Fonts::named(QStringLiteral("Charter-Roman"), 14),
                                                  Palette::bodyInk, 3, card_));
    if (target) {
        stack->addWidget(timeline_row_parts::sourceLink(*target, card_));
    }

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The rail uses the same colour as the source label. The card alone has a stretch factor, so
    // it takes the remaining width.
    row->addWidget(new TimelineRail(TimelineRail::Style::dotAbove, 7, kindColor(kind), this));
    row->addWidget(card_, 1);
}

// An email with a missing or an empty subject is titled "Email". A transcript takes the entry's
// own source title, or "Recording" when there is none.
QString ThreadTimelineEntryRow::sourceTitle(const ThreadTimelineBuilder::Entry& entry)
{
    if (const APIEmailMetadata* email = entry.metadata.email())
        return email->subject && !email->subject->isEmpty() ? *email->subject : QStringLiteral("Email");
    if (entry.metadata.transcript())
        return entry.sourceTitle.value_or(QStringLiteral("Recording"));
    return tr("Source");
}

// For emails and transcripts an empty text counts as missing: an email then shows its sender, or
// "Unknown sender" when that is missing too, and a transcript shows a fixed phrase.
QString ThreadTimelineEntryRow::bodyText(const ThreadTimelineBuilder::Entry& entry)
{
    const bool hasText = entry.text && !entry.text->isEmpty();
    if (const APIEmailMetadata* email = entry.metadata.email())
        return hasText ? *entry.text : email->from.value_or(QStringLiteral("Unknown sender"));
    if (entry.metadata.transcript())
        return hasText ? *entry.text : QStringLiteral("Recording excerpt");
    if (entry.text)
        return *entry.text;
    // The map is ordered by key, so the smallest key's value: a stable choice.
    const std::map<QString, QString>& fields = entry.metadata.generic()->fields;
    // With the fields b = "two" and a = "one", the result is "one". The emptiness check has to
    // come first, since begin() of an empty map must not be dereferenced.
    return fields.empty() ? QStringLiteral("Unrecognized evidence") : fields.begin()->second;
}

} // namespace keldra
