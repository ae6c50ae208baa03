/*
 * Builds a tinted card with a bold note, a "Provisional" badge, a fixed explanation and a "Still
 * owed" button. Pressing the button only runs the callback and changes nothing on the card. The
 * owner shows progress through setIsWorking() and new wording through setNote().
 */
#include "threads/views/ThreadReportedNoticeView.h"

#include "threads/views/TimelineRowParts.h"
#include "ui/FittingLabel.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldra {

namespace {

// The bordered button tinted in the accent: its title in the accent on a wash of it.
QString stillOwedSheet()
{
    // Read on every call, so a sheet built later uses the accent of that time.
    const QColor accent = Palette::accent();
    // Each arg() fills its marker wherever it occurs. An accent of (10, 20, 30) gives the text
    // colour #0a141e and the background rgba(10, 20, 30, 0.12), and the same three numbers return
    // at 0.22 when pressed and 0.45 when disabled.
    return QStringLiteral("QPushButton { color: %1; background: rgba(%2, %3, %4, 0.12); border: none; "
                          "border-radius: 6px; padding: 3px 10px; }"
                          "QPushButton:pressed { background: rgba(%2, %3, %4, 0.22); }"
                          "QPushButton:disabled { color: rgba(%2, %3, %4, 0.45); }")
        .arg(accent.name())
        .arg(accent.red())
        .arg(accent.green())
        .arg(accent.blue());
}

} // namespace

ThreadReportedNoticeView::ThreadReportedNoticeView(QString note, bool isWorking, std::function<void()> onStillOwed,
                                                   QWidget* parent)
    : TintedCard(Palette::accent, 0.06, 0.35, parent)
    , note_(new FittingLabel(QStringLiteral("thread-reported-note"), Fonts::named(QStringLiteral("Charter-Bold"), 15),
                             this))
    , explanation_(PaletteWidgets::paragraph(QStringLiteral("thread-reported-explanation"), explanation,
                                             Fonts::system(12), Palette::faintInk, this))
    , stillOwed_(new QPushButton(tr("Still owed"), this))
{
    setObjectName(QStringLiteral("thread-reported"));
    PaletteWidgets::followTextColour(*note_, Palette::accent);
    stillOwed_->setObjectName(QStringLiteral("thread-still-owed"));
    stillOwed_->setFont(Fonts::system(13, QFont::DemiBold));
    stillOwed_->setCursor(Qt::PointingHandCursor);
    // Hands over the function itself, not a finished sheet, so the sheet can be built again with
    // other colours.
    PaletteWidgets::followStyleSheet(*stillOwed_, stillOwedSheet);
    // The callback is moved into the connection and may be empty, in which case a press does
    // nothing.
    connect(stillOwed_, &QPushButton::clicked, this, [onStillOwed = std::move(onStillOwed)] {
        if (onStillOwed)
            onStillOwed();
    });

    // The note takes the width its words need, up to all there is; the badge follows it.
    QLabel* provisional =
        timeline_row_parts::accentBadge(QStringLiteral("thread-reported-provisional"), tr("Provisional"), this);
    // Fixed in both directions, so the badge keeps its own size and is neither stretched nor
    // squeezed by a long note.
    provisional->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(note_, 1);
    heading->addWidget(provisional);
    heading->addStretch(0);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    column->addLayout(heading);
    column->addWidget(explanation_);
    // The left alignment keeps the button at its natural width; without it the column would
    // stretch it across the card.
    column->addWidget(stillOwed_, 0, Qt::AlignLeft);

    // The first values take the same path as later updates, so the setters stay the one place that
    // applies them.
    setNote(note);
    setIsWorking(isWorking);
}

void ThreadReportedNoticeView::setNote(const QString& note)
{
    note_->setText(note);
}

void ThreadReportedNoticeView::setIsWorking(bool working)
{
    // A disabled button sends no clicked(), so onStillOwed cannot run a second time from here
    // while the first request is being worked on.
    stillOwed_->setEnabled(!working);
}

} // namespace keldra
