/*
 * Builds a row for linked work out of the same icon line as WorkDocumentRow, with a title,
 * optional secondary words and a WorkStatusLine at the far end. The texts are set once in the
 * constructor, while applyColors() runs there and after each appearance change.
 */
#include "work/views/WorkLinkedRow.h"

#include "core/PlainTextFromMarkdown.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"
#include "work/views/TitleFirstFit.h"
#include "work/views/WorkDocumentRow.h"
#include "work/views/WorkStatusLine.h"

#include <QHBoxLayout>
#include <QLabel>

namespace keldra {

namespace {

constexpr int hammerSize = 12;

} // namespace

WorkLinkedRow::WorkLinkedRow(WorkListItem item, QWidget* parent)
    : QWidget(parent)
    , item_(std::move(item))
    , icon_(new QLabel(this))
    , title_(Labels::plainText(QStringLiteral("plan-linked-title"), Fonts::system(13, QFont::Medium), this))
{
    setAccessibleName(spokenLabel(item_));
    QHBoxLayout* row = WorkDocumentRow::iconLine(*this, *icon_);
    title_->setText(plainTextFromMarkdown(item_.row.title()));
    row->addWidget(title_);
    std::vector<QWidget*> after;
    // Without secondary words no label is made: secondary_ stays null and `after` holds the status
    // alone.
    if (item_.status.secondary) {
        secondary_ = Labels::plainText(QStringLiteral("plan-linked-secondary"), Fonts::system(11), this);
        secondary_->setText(*item_.status.secondary);
        row->addWidget(secondary_);
        after.push_back(secondary_);
    }
    // The secondary words follow the title; the room left stands between them and the status.
    row->addSpacing(8);
    row->addStretch(1);
    auto* status = new WorkStatusLine(item_.status, this);
    row->addWidget(status);
    // Pushed after the secondary words, so that those are narrowed first and the status last.
    after.push_back(status);
    TitleFirstFit::install(*this, *title_, std::move(after));
    connect(&Appearance::shared(), &Appearance::changed, this, &WorkLinkedRow::applyColors);
    applyColors();
}

QString WorkLinkedRow::spokenLabel(const WorkListItem& item)
{
    QStringList parts{item.row.title(), tr("Linked work")};
    if (item.status.secondary)
        parts << *item.status.secondary;
    if (const std::optional<QString> text = item.status.text())
        parts << *text;
    // An empty string equals QString(), so empty parts go as well: "Fix login", "Linked work" and
    // an empty status text give "Fix login, Linked work", with no comma left dangling.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(", "));
}

void WorkLinkedRow::applyColors()
{
    // The pixmap holds its colour, so a new appearance needs a new one.
    icon_->setPixmap(Symbols::pixmap(QStringLiteral("hammer"), hammerSize, Palette::secondaryLabel(), devicePixelRatioF()));
    Labels::setTextColor(*title_, Palette::label());
    if (secondary_)
        Labels::setTextColor(*secondary_, Palette::tertiaryLabel());
}

} // namespace keldra
