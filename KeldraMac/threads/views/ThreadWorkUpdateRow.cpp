/*
 * Lays out one posted update as a rail and a tinted card, all in the constructor. The card stacks
 * a header with title and date, a line with the kind's badge, the wrapped text and, when there is
 * an artifact URL, a link button. Only that button acts later; the rest is fixed once built, so a
 * changed update needs a new row.
 */
#include "threads/views/ThreadWorkUpdateRow.h"

#include "threads/views/TimelineRowParts.h"
#include "threads/views/TintedCard.h"
#include "ui/ExternalLinks.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldra {

ThreadWorkUpdateRow::ThreadWorkUpdateRow(APIThreadWorkUpdate update, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("thread-work-update"));
    auto* card = new TintedCard(Palette::accent, 0.06, 0.35, this);
    auto* stack = new QVBoxLayout(card);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(6);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    QLabel* title = Labels::plainText(QStringLiteral("work-update-title"), Fonts::system(12, QFont::DemiBold),
                                      card);
    title->setText(update.viaTitle());
    PaletteWidgets::followTextColour(*title, Palette::accent);
    header->addWidget(title);
    // The stretch takes the spare width whether or not a date follows, so the title stays at the
    // leading edge and the date at the trailing one.
    header->addStretch(1);
    if (update.occurredAt)
        header->addWidget(timeline_row_parts::dateLabel(*update.occurredAt, card));
    stack->addLayout(header);

    auto* kindLine = new QHBoxLayout;
    kindLine->setSpacing(6);
    kindLine->addWidget(
        timeline_row_parts::accentBadge(QStringLiteral("work-update-kind"), kindBadge(update.kind), card));
    if (update.isOthersMove) {
        QLabel* reported = Labels::plainText(QStringLiteral("thread-work-update-reported"), Fonts::system(10), card);
        reported->setText(tr("Someone else's move, as you reported it"));
        PaletteWidgets::followTextColour(*reported, Palette::faintInk);
        kindLine->addWidget(reported);
    }
    kindLine->addStretch(1);
    stack->addLayout(kindLine);

    QLabel* text = Labels::plainText(QStringLiteral("work-update-text"), Fonts::system(14), card);
    text->setText(update.text);
    text->setWordWrap(true);
    text->setMinimumWidth(1);
    PaletteWidgets::followTextColour(*text, Palette::label);
    stack->addWidget(text);

    if (update.artifactURL) {
        QPushButton* link = PaletteWidgets::link(QStringLiteral("thread-work-update-link"), tr("Open link"),
                                                 Fonts::system(11, QFont::DemiBold), Palette::accent, card);
        // The click comes long after the constructor's parameter is gone, so the handler captures
        // its own copy of the URL instead of a reference into the update.
        const QUrl url = *update.artifactURL;
        connect(link, &QPushButton::clicked, this, [url] { ExternalLinks::open(url); });
        stack->addWidget(link, 0, Qt::AlignLeading);
    }

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new TimelineRail(TimelineRail::Style::dotAbove, 8, Palette::accent, this));
    row->addWidget(card, 1);
}

// The switch has no default, which lets a compiler warn when a new kind lacks a title. Note that
// action reads "Done" and outcome reads "Result".
QString ThreadWorkUpdateRow::kindBadge(APIThreadWorkUpdate::Kind kind)
{
    switch (kind) {
    case APIThreadWorkUpdate::Kind::note:
        return tr("Note");
    case APIThreadWorkUpdate::Kind::decision:
        return tr("Decision");
    case APIThreadWorkUpdate::Kind::draft:
        return tr("Draft");
    case APIThreadWorkUpdate::Kind::action:
        return tr("Done");
    case APIThreadWorkUpdate::Kind::outcome:
        return tr("Result");
    }
    // Reached only by a value outside the enumerators; the badge then has no text.
    return {};
}

} // namespace keldra
