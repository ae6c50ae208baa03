#include "work/views/MacWorkBreadcrumb.h"

#include "app/AppState.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "work/MacWorkMenuState.h"

#include <QHBoxLayout>
#include <QLabel>

namespace keldra {

MacWorkBreadcrumb::MacWorkBreadcrumb(AppState& appState, WorkListItem item, std::optional<QString> documentId,
                                     QString tabId, QWidget* parent)
    : QWidget(parent)
    , appState_(&appState)
    , item_(std::move(item))
    , documentId_(std::move(documentId))
    , tabId_(std::move(tabId))
    , menuState_(new MacWorkMenuState(this))
    , title_(Labels::plainText(QStringLiteral("work-breadcrumb-title"), Fonts::system(13, QFont::Medium), this))
{
    setObjectName(QStringLiteral("work-breadcrumb"));
    title_->setText(itemTitle(item_));
    title_->setAccessibleName(title_->text());
    // Narrow windows cut the title rather than widen the window.
    title_->setMinimumWidth(1);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(title_, 1, Qt::AlignVCenter);

    connect(&Appearance::shared(), &Appearance::changed, this, &MacWorkBreadcrumb::applyColors);
    applyColors();
}

MacWorkBreadcrumb::~MacWorkBreadcrumb() = default;

QString MacWorkBreadcrumb::title() const
{
    return title_->text();
}

QString MacWorkBreadcrumb::itemTitle(const WorkListItem& item)
{
    if (item.row.kind == WorkRow::Kind::taskGroup)
        return item.row.planTitle();
    return item.row.root.title;
}

void MacWorkBreadcrumb::applyColors()
{
    Labels::setTextColor(*title_, Palette::bodyInk());
}

} // namespace keldra
