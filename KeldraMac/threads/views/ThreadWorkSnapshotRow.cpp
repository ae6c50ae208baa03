/*
 * Builds the whole row once, in the constructor: a teal rail at the leading side and a tinted card
 * that takes the remaining width. Inside the card a header holds the title and, when known, the
 * date, with a state line below. Nothing is kept from the snapshot, so a changed one needs a new
 * row.
 */
#include "threads/views/ThreadWorkSnapshotRow.h"

#include "threads/views/TimelineRowParts.h"
#include "threads/views/TintedCard.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace keldra {

namespace {

// The rail calls this each time it paints, so the line follows the current teal. It stands in for
// the rail's default border colour.
QColor tealRule()
{
    QColor teal = Palette::teal();
    teal.setAlphaF(0.25);
    return teal;
}

} // namespace

ThreadWorkSnapshotRow::ThreadWorkSnapshotRow(APIThreadWork::Snapshot snapshot, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("thread-work-snapshot"));
    auto* card = new TintedCard(Palette::teal, 0.06, 0.3, this);
    auto* stack = new QVBoxLayout(card);
    stack->setContentsMargins(12, 8, 12, 8);
    stack->setSpacing(4);

    auto* header = new QHBoxLayout;
    QLabel* title = Labels::plainText(QStringLiteral("thread-work-snapshot-title"), Fonts::system(13), card);
    title->setText(snapshot.title);
    title->setWordWrap(true);
    // An explicit minimum overrides the label's own hint, so one long word can't keep the card
    // from narrowing.
    title->setMinimumWidth(1);
    PaletteWidgets::followTextColour(*title, Palette::label);
    header->addWidget(title, 1);
    if (snapshot.createdAt)
        header->addWidget(timeline_row_parts::dateLabel(*snapshot.createdAt, card));
    stack->addLayout(header);

    QLabel* state = Labels::plainText(QStringLiteral("thread-work-snapshot-state"), Fonts::system(10), card);
    state->setText(snapshot.isFinished ? tr("Your linked work finished") : tr("Progress on your linked work"));
    PaletteWidgets::followTextColour(*state, Palette::faintInk);
    stack->addWidget(state);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new TimelineRail(TimelineRail::Style::dotAbove, 8, Palette::teal, this, tealRule));
    row->addWidget(card, 1);
}

} // namespace keldra
