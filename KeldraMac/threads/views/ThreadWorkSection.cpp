/*
 * Keeps a column of cards in step with the Thread's linked work. The constructor lays down the
 * rows that stay and counts them; setWork then replaces everything after that count whenever the
 * work differs from the copy in work_. makeCard adds the unlink menu, which hands the item to the
 * owner and removes no card itself.
 */
#include "threads/views/ThreadWorkSection.h"

#include "threads/views/ThreadWorkItemCard.h"
#include "ui/Fonts.h"
#include "ui/MacMenuItemLabel.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/RowMenu.h"

#include <QAction>
#include <QLabel>
#include <QVBoxLayout>

namespace keldra {

ThreadWorkSection::ThreadWorkSection(QWidget* header, UnlinkHandler onUnlink, QWidget* parent)
    : QWidget(parent), onUnlink_(std::move(onUnlink))
{
    setObjectName(QStringLiteral("thread-work"));
    rows_ = new QVBoxLayout(this);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(8);
    if (header)
        rows_->addWidget(header);
    rows_->addWidget(PaletteWidgets::paragraph(QStringLiteral("thread-work-caption"),
                                               tr("From your files, not something said in a meeting or an email."),
                                               Fonts::system(11), Palette::faintInk, this));
    // Marks where the cards start: 2 with a header, 1 without. Any further fixed row has to be
    // added before this count.
    fixedRows_ = rows_->count();
    setVisible(false);
}

void ThreadWorkSection::setWork(const std::optional<APIThreadWork>& work)
{
    // An identical reload keeps the cards, and the menu that may be open on one.
    if (work == work_)
        return;
    work_ = work;
    while (rows_->count() > fixedRows_) {
        // Taking a row moves the later ones up, so the index stays the same. Past the fixed rows
        // there are only cards, so widget() is not null here.
        QLayoutItem* item = rows_->takeAt(fixedRows_);
        // Deferred, so a card survives the current call even if its own unlink action led here.
        // The layout item belongs to the caller after takeAt and is deleted separately.
        item->widget()->deleteLater();
        delete item;
    }
    const bool hasItems = work_ && !work_->linked.empty();
    if (hasItems) {
        for (const auto& item : work_->linked)
            rows_->addWidget(makeCard(item));
    }
    setVisible(hasItems);
}

QWidget* ThreadWorkSection::makeCard(const APIThreadWork::Linked& item)
{
    auto* card = new ThreadWorkItemCard(item, this);
    if (!onUnlink_)
        return card;
    auto* unlink = new QAction(card);
    MacMenuItemLabel{tr("Unlink from Thread"), QStringLiteral("link.badge.minus"), true}.apply(*unlink);
    unlink->setObjectName(QStringLiteral("thread-work-unlink"));
    // Captures a copy of the item, because the reference points into work_, which the next setWork
    // replaces.
    connect(unlink, &QAction::triggered, this, [this, item] { onUnlink_(item); });
    card->addAction(unlink);
    showActionsAsContextMenu(*card);
    return card;
}

} // namespace keldra
