#include "work/views/MacWorkChildRow.h"

#include "api/models/AssetKindDefinition.h"
#include "core/PlainTextFromMarkdown.h"
#include "ui/ButtonAccessible.h"
#include "ui/Fonts.h"
#include "ui/LineLimitedLabel.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "work/views/MacWorkRow.h"
#include "work/views/WorkStatusLine.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

namespace keldra {

MacWorkChildRow::MacWorkChildRow(const WorkAsset& asset, const WorkStatusResult& status, bool isSelected, bool isOpen,
                                 QWidget* parent)
    : QAbstractButton(parent)
    , assetId_(asset.id)
    , isOpen_(isOpen)
{
    setObjectName(QStringLiteral("work-child-row"));
    // Reached by Tab; a click leaves focus alone, as the card it rebuilds would hand it on.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    // One button named by all it shows, its parts not read again, offscreen when scrolled away.
    [[maybe_unused]] static const bool described = (ButtonAccessible::describe(staticMetaObject), true);
    setAccessibleName(accessibleLabel(asset, status));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    QLabel* symbol =
        PaletteWidgets::symbol(AssetKindDefinition::symbolFor(asset.assetType.toLower()), 10, &Palette::mutedInk, this);
    symbol->setFixedWidth(22);
    symbol->setAlignment(Qt::AlignCenter);
    row->addWidget(symbol);
    auto* title = new LineLimitedLabel(1, this);
    title->setObjectName(QStringLiteral("work-child-title"));
    title->setFont(Fonts::system(12, isOpen ? QFont::DemiBold : QFont::Normal));
    title->setFullText(plainTextFromMarkdown(asset.displayTitle()));
    // The title asks for no width, so it never widens the card; its stretch hands it the free room,
    // up to its own width, before the spacer gets any, and it is cut to what the kind and the status
    // leave.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    title->setMaximumWidth(QFontMetrics(title->font()).horizontalAdvance(title->fullText()) + 2);
    PaletteWidgets::followTextColour(*title, isSelected ? &Palette::accentText : &Palette::primaryText);
    title_ = title;
    row->addWidget(title, 1);
    QLabel* kind = PaletteWidgets::text(QStringLiteral("work-child-kind"), Fonts::system(10), &Palette::secondaryText, this);
    kind->setText(asset.kindLabel());
    row->addWidget(kind);
    // The kind follows the title; the room the title leaves stands before the status.
    row->addStretch(0);
    // A document's status is short; its title gives way to it.
    auto* statusLine = new WorkStatusLine(status, this);
    statusLine->setMinimumWidth(MacWorkRow::wordsWidth(*statusLine));
    row->addWidget(statusLine);
}

QString MacWorkChildRow::accessibleLabel(const WorkAsset& asset, const WorkStatusResult& status)
{
    QStringList parts{asset.displayTitle(), asset.kindLabel()};
    if (const std::optional<QString> text = status.text())
        parts << *text;
    if (status.secondary)
        parts << *status.secondary;
    return parts.join(QStringLiteral(", "));
}

void MacWorkChildRow::paintEvent(QPaintEvent*)
{
    MacWorkRow::paintFocusRing(*this);
}

} // namespace keldra
