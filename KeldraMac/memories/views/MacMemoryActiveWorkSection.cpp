/*
 * Draws a list of work items as a column of cards under a title. setItems() keeps the list it is
 * given and rebuild() makes the cards anew from it, each one sharing the owner's open and menu
 * callbacks.
 */
#include "memories/views/MacMemoryActiveWorkSection.h"

#include "memories/views/MemoryViewParts.h"
#include "ui/LayoutItems.h"
#include "work/views/MacWorkCard.h"

#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

namespace keldra {

MacMemoryActiveWorkSection::MacMemoryActiveWorkSection(Open open, Menu menu, QWidget* parent)
    : QWidget(parent)
    , open_(std::move(open))
    , menu_(std::move(menu))
    , cards_(new QVBoxLayout)
{
    setObjectName(QStringLiteral("memory-active-work"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(memorySectionTitle(QStringLiteral("memory-active-work-title"), QStringLiteral("Active work"), this));
    cards_->setContentsMargins(0, 0, 0, 0);
    cards_->setSpacing(8);
    column->addLayout(cards_);
}

void MacMemoryActiveWorkSection::setItems(std::vector<WorkListItem> items)
{
    // An equal list leaves the existing cards alone. The count check lets an equal list through
    // while no card has been made.
    if (items == items_ && cards_->count() > 0)
        return;
    items_ = std::move(items);
    rebuild();
}

void MacMemoryActiveWorkSection::rebuild()
{
    // The old cards must go first, since the loop only appends and would otherwise show items
    // twice.
    discardLayoutItems(*cards_);
    for (const WorkListItem& item : items_) {
        auto* card = new MacWorkCard(nullptr, item, false, true, [] {}, {}, open_, menu_, this);
        if (item.placement.section == WorkSection::archived) {
            auto* fade = new QGraphicsOpacityEffect(card);
            fade->setOpacity(archivedOpacity);
            card->setGraphicsEffect(fade);
        }
        cards_->addWidget(card);
    }
}

} // namespace keldra
