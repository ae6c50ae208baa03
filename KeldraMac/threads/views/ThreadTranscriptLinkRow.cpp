/*
 * Shows a single button that passes the stored transcript to the owner's function when clicked;
 * the row itself opens nothing.
 */
#include "threads/views/ThreadTranscriptLinkRow.h"

#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace keldra {

ThreadTranscriptLinkRow::ThreadTranscriptLinkRow(ThreadTitleRowState::Transcript transcript, Open open, QWidget* parent)
    : QWidget(parent), transcript_(std::move(transcript))
{
    setObjectName(QStringLiteral("thread-transcript-links"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* button = new QPushButton(QStringLiteral("View Transcript"), this);
    button->setObjectName(QStringLiteral("thread-view-transcript"));
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(Fonts::system(13, QFont::Medium));
    // Sets everything that depends on the palette, so it runs once now and again at each change of
    // appearance. The button is the connection's context, which ends the connection when the
    // button is destroyed, before the captured pointer could be used again.
    const auto paint = [button] {
        button->setIcon(Symbols::icon(QStringLiteral("waveform"), 13, Palette::bodyInk()));
        button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3;"
                                             " border-radius: 8px; padding: 8px 14px; }")
                                  .arg(Palette::bodyInk().name(), Palette::cardBackground().name(QColor::HexArgb),
                                       Palette::border().name(QColor::HexArgb)));
    };
    paint();
    connect(&Appearance::shared(), &Appearance::changed, button, paint);
    // The handler owns the function but reads the transcript from the row's member. An empty
    // function makes the click do nothing.
    connect(button, &QPushButton::clicked, button, [open = std::move(open), this] {
        if (open)
            open(transcript_);
    });
    row->addWidget(button);
    row->addStretch(1);
}

} // namespace keldra
