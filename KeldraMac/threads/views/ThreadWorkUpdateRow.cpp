#include "threads/views/ThreadWorkUpdateRow.h"

#include "threads/views/TimelineRowParts.h"
#include "ui/ExternalLinks.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace keldra {

namespace {

QLabel* accentBadge(const QString& text, QWidget* parent)
{
    QLabel* badge = Labels::plainText(QStringLiteral("thread-work-update-kind"), Fonts::system(9, QFont::Bold), parent);
    badge->setText(text);
    badge->setContentsMargins(6, 2, 6, 2);
    PaletteWidgets::followStyleSheet(*badge, [] {
        const QColor accent = Palette::accent();
        return QStringLiteral("QLabel { color: %1; background: rgba(%2, %3, %4, 0.12); border-radius: 6px; }")
            .arg(accent.name())
            .arg(accent.red())
            .arg(accent.green())
            .arg(accent.blue());
    });
    return badge;
}

} // namespace

ThreadWorkUpdateRow::ThreadWorkUpdateRow(APIThreadWorkUpdate update, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("thread-work-update"));
    auto* card = new TimelineCard(timeline_row_parts::roundedCard, this);
    auto* stack = new QVBoxLayout(card);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(6);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    QLabel* title = Labels::plainText(QStringLiteral("thread-work-update-title"), Fonts::system(12, QFont::DemiBold),
                                      card);
    title->setText(update.headline());
    PaletteWidgets::followTextColour(*title, Palette::accent);
    header->addWidget(title);
    header->addStretch(1);
    if (update.occurredAt)
        header->addWidget(timeline_row_parts::dateLabel(*update.occurredAt, card));
    stack->addLayout(header);

    auto* kindLine = new QHBoxLayout;
    kindLine->setSpacing(6);
    kindLine->addWidget(accentBadge(kindBadge(update.kind), card));
    if (update.isOthersMove) {
        QLabel* reported = Labels::plainText(QStringLiteral("thread-work-update-reported"), Fonts::system(10), card);
        reported->setText(tr("Someone else's move, as you reported it"));
        PaletteWidgets::followTextColour(*reported, Palette::faintInk);
        kindLine->addWidget(reported);
    }
    kindLine->addStretch(1);
    stack->addLayout(kindLine);

    QLabel* text = Labels::plainText(QStringLiteral("thread-work-update-text"), Fonts::system(14), card);
    text->setText(update.text);
    text->setWordWrap(true);
    text->setMinimumWidth(1);
    PaletteWidgets::followTextColour(*text, Palette::primaryText);
    stack->addWidget(text);

    if (update.artifactURL) {
        auto* link = new QToolButton(card);
        link->setObjectName(QStringLiteral("thread-work-update-link"));
        link->setAutoRaise(true);
        link->setText(tr("Open link"));
        link->setFont(Fonts::system(11, QFont::DemiBold));
        const QUrl url = *update.artifactURL;
        connect(link, &QToolButton::clicked, this, [url] { ExternalLinks::open(url); });
        stack->addWidget(link, 0, Qt::AlignLeading);
    }

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new TimelineRail(TimelineRail::Style::dotAbove, 8, Palette::accent, this));
    row->addWidget(card, 1);
}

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
    return {};
}

} // namespace keldra
