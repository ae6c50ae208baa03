/*
 * Reduces a push button to coloured text by means of a style sheet, which is built again when the
 * appearance changes.
 */
#include "auth/views/LinkButton.h"

#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/SystemColors.h"

namespace keldra {

// Qt reads a single & in a button's text as a mnemonic mark, so it is doubled: "A & B" goes in as
// "A && B" and shows as "A & B".
LinkButton::LinkButton(const QString& title, qreal pointSize, QWidget* parent)
    : QPushButton(QString(title).replace(u'&', QLatin1String("&&")), parent)
{
    setFlat(true);
    setFont(Fonts::system(pointSize));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&Appearance::shared(), &Appearance::changed, this, &LinkButton::restyle);
    restyle();
}

void LinkButton::restyle()
{
    setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; background: transparent; color: %1; }"
                                 "QPushButton:disabled { color: %2; }")
                      .arg(SystemColors::accent().current().name(QColor::HexArgb),
                           SystemColors::secondaryLabel().current().name(QColor::HexArgb)));
}

} // namespace keldra
