/*
 * Fills an empty screen widget with either a centred line of text or a list title row. Both
 * functions start from the same layout without margins or spacing, which the screen owns, so the
 * screen must not have a layout yet.
 */
#include "ui/MacScreenPlaceholder.h"

#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/MacListNavHeader.h"
#include "ui/MacShellColors.h"

#include <QLabel>
#include <QVBoxLayout>

namespace keldra::MacScreenPlaceholder {

namespace {

QVBoxLayout* bareLayout(QWidget& screen)
{
    auto* layout = new QVBoxLayout(&screen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

QVBoxLayout* centredText(QWidget& screen, const QString& text)
{
    QLabel* label = Labels::plainText(QStringLiteral("screen-placeholder-text"),
                                      Fonts::named(QStringLiteral("Charter-Roman"), 17), &screen);
    label->setText(text);
    const auto applyColor = [label] { Labels::setTextColor(*label, MacShellColors::faintForeground().current()); };
    // The label is the connection's context, so the connection ends with it. The signal reports
    // only later changes, hence the direct call that follows.
    QObject::connect(&Appearance::shared(), &Appearance::changed, label, applyColor);
    applyColor();

    QVBoxLayout* layout = bareLayout(screen);
    layout->addWidget(label, 1, Qt::AlignCenter);
    return layout;
}

QVBoxLayout* listTitle(QWidget& screen, const QString& title)
{
    QVBoxLayout* layout = bareLayout(screen);
    layout->addWidget(new MacListNavHeader(title, nullptr, &screen));
    // Takes the free height, which keeps the title row at the top.
    layout->addStretch(1);
    return layout;
}

} // namespace keldra::MacScreenPlaceholder
