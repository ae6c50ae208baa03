#include "profile/views/SuccessPatternText.h"

#include "ui/Fonts.h"
#include "ui/Labels.h"

#include <QLabel>
#include <QPushButton>
#include <QVariant>

namespace keldra::success_pattern_text {

namespace {

const char* const inkEntryProperty = "successPatternInk";
const char* const inkOpacityProperty = "successPatternInkOpacity";
const char* const controlProperty = "successPatternControl";

void keepInk(QWidget& widget, Ink ink)
{
    widget.setProperty(inkEntryProperty, QVariant::fromValue<qulonglong>(ink.entry));
    widget.setProperty(inkOpacityProperty, ink.opacity);
}

QString hex(const QColor& color)
{
    return color.name(QColor::HexArgb);
}

void styleLink(QPushButton& button, Ink ink)
{
    button.setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; text-align: left; color: %1 }")
                             .arg(hex(ink.color())));
}

void styleControl(QPushButton& button, ButtonStyle style)
{
    const QString faintColor = hex(faint.color());
    switch (style) {
    case ButtonStyle::prominent:
        button.setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                            " border-radius: 5px; padding: 3px 10px }"
                                            " QPushButton:disabled { background: %2 }")
                                 .arg(hex(accent.color()), faintColor));
        break;
    case ButtonStyle::bordered:
        button.setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: 1px solid %1;"
                                            " border-radius: 5px; padding: 2px 10px; color: %2 }"
                                            " QPushButton:disabled { color: %3 }")
                                 .arg(hex(Palette::border()), hex(primary.color()), faintColor));
        break;
    case ButtonStyle::borderless:
        button.setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; padding: 2px 4px;"
                                            " color: %1 } QPushButton:disabled { color: %2 }")
                                 .arg(hex(accent.color()), faintColor));
        break;
    }
}

void restyleOne(QWidget& widget)
{
    const QVariant entry = widget.property(inkEntryProperty);
    auto* button = qobject_cast<QPushButton*>(&widget);
    if (entry.isValid()) {
        const Ink ink{std::size_t(entry.toULongLong()), widget.property(inkOpacityProperty).toDouble()};
        if (button)
            styleLink(*button, ink);
        else
            Labels::setTextColor(widget, ink.color());
    }
    const QVariant style = widget.property(controlProperty);
    if (style.isValid() && button)
        styleControl(*button, ButtonStyle(style.toInt()));
}

} // namespace

QColor Ink::color() const
{
    QColor color = Palette::shared()[entry].current();
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

QLabel* line(const QString& objectName, const QString& text, const QFont& font, Ink ink, QWidget* parent)
{
    QLabel* label = Labels::plainText(objectName, font, parent);
    label->setText(text);
    label->setWordWrap(true);
    keepInk(*label, ink);
    restyleOne(*label);
    return label;
}

QPushButton* link(const QString& objectName, const QString& title, const QFont& font, Ink ink, QWidget* parent)
{
    QPushButton* button = Labels::plainButton(objectName, title, font, parent);
    button->setFlat(true);
    keepInk(*button, ink);
    restyleOne(*button);
    return button;
}

QPushButton* control(const QString& objectName, const QString& title, ButtonStyle style, QWidget* parent)
{
    const QFont font = Fonts::system(11, style == ButtonStyle::prominent ? QFont::Medium : QFont::Normal);
    QPushButton* button = Labels::plainButton(objectName, title, font, parent);
    button->setProperty(controlProperty, int(style));
    restyleOne(*button);
    return button;
}

void restyle(QWidget& root)
{
    restyleOne(root);
    for (QWidget* widget : root.findChildren<QWidget*>())
        restyleOne(*widget);
}

} // namespace keldra::success_pattern_text
