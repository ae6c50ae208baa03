/*
 * Builds the small widgets and picks the colours that the debug tools have in common. Colours are
 * chosen for the appearance at the time of the call and do not change afterwards, so a widget that
 * outlives a change must ask again. The search field does this for itself; a text label keeps the
 * colour it was given until its owner restyles it.
 */
#include "logging/views/DebugStyle.h"

#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/Symbols.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace keldra::DebugStyle {

QColor adaptive(QRgb light, QRgb dark)
{
    return QColor(Appearance::shared().isDark() ? dark : light);
}

QColor mutedText()
{
    return adaptive(0xA3A3A3, 0x8C847E);
}

QColor dimText()
{
    return adaptive(0x525252, 0xBEB6B0);
}

QColor valueColour()
{
    return adaptive(0x404040, 0xD3CCC6);
}

QFont monospaced(int pointSize, bool semibold)
{
    return Fonts::monospaced(pointSize, semibold ? QFont::DemiBold : QFont::Normal);
}

QLabel* textLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Without this QLabel would guess the format, and text that looks like HTML would be rendered
    // instead of shown as it is.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1").arg(color.name()));
    return label;
}

QLineEdit* searchField(const QString& objectName, const QString& placeholder, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setPlaceholderText(placeholder);
    // Assistive tools get the placeholder without its dots: "Filter..." is announced as "Filter".
    field->setAccessibleName(QString(placeholder).remove(QStringLiteral("...")));
    field->setFont(Fonts::system(13));
    // The icon starts empty because restyle() sets it, both now and at each change of appearance.
    QAction* glass = field->addAction(QIcon(), QLineEdit::LeadingPosition);
    const auto restyle = [field, glass] {
        glass->setIcon(Symbols::icon(QStringLiteral("magnifyingglass"), 12, mutedText()));
        field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: none; border-radius: 8px; padding: 6px 8px; }")
                                 .arg(Palette::pageBackground().name()));
    };
    restyle();
    // With the field as context the connection ends when the field is destroyed, so the captured
    // pointers are not used after that.
    QObject::connect(&Appearance::shared(), &Appearance::changed, field, restyle);
    return field;
}

QWidget* emptyState(const QString& symbol, int symbolSize, const QString& text, int textSize, QWidget* parent)
{
    auto* state = new QWidget(parent);
    auto* column = new QVBoxLayout(state);
    column->setSpacing(12);
    // This stretch and the equal one at the end hold the symbol and text at mid-height.
    column->addStretch(1);
    QLabel* glyph = PaletteWidgets::symbol(symbol, symbolSize, &Palette::faintFill, state);
    column->addWidget(glyph, 0, Qt::AlignHCenter);
    QLabel* line = textLabel(text, Fonts::system(textSize), mutedText(), state);
    line->setObjectName(QStringLiteral("debug.empty-text"));
    line->setAlignment(Qt::AlignHCenter);
    column->addWidget(line);
    column->addStretch(1);
    return state;
}

} // namespace keldra::DebugStyle
