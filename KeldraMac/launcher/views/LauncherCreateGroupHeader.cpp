#include "launcher/views/LauncherCreateGroupHeader.h"

#include "ui/AccessibilityHiding.h"
#include "ui/AccessibleHeading.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QHBoxLayout>
#include <QLabel>

namespace keldra {

namespace {

QFont titleFont()
{
    QFont font = Fonts::system(11, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    return font;
}

} // namespace

LauncherCreateGroupHeader::LauncherCreateGroupHeader(LauncherCreateGroup group, QWidget* trailing, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("launcher-create-section"));
    const QString title = launcher_create::groupTitle(group);
    const QString subtitle = launcher_create::groupSubtitle(group);
    setAccessibleName(title + QStringLiteral(", ") + subtitle);
    accessibility::markHeading(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    QLabel* symbol = PaletteWidgets::symbol(launcher_create::groupIcon(group), 10, &Palette::faintInk, this);
    symbol->setObjectName(QStringLiteral("launcher-create-section-symbol"));
    QLabel* titleLabel = PaletteWidgets::text(QStringLiteral("launcher-create-section-title"), titleFont(), &Palette::faintInk, this);
    titleLabel->setText(title.toUpper());
    QLabel* subtitleLabel =
        PaletteWidgets::text(QStringLiteral("launcher-create-subtitle"), Fonts::system(11), &Palette::faintestInk, this);
    subtitleLabel->setText(subtitle);
    // The header reads its texts as one; the labels are not read again on their own.
    for (QWidget* part : {static_cast<QWidget*>(symbol), static_cast<QWidget*>(titleLabel), static_cast<QWidget*>(subtitleLabel)}) {
        accessibility::setHidden(part, true);
        row->addWidget(part);
    }
    row->addStretch(1);
    if (trailing) {
        trailing->setParent(this);
        row->addSpacing(8);
        row->addWidget(trailing);
    }
}

} // namespace keldra
