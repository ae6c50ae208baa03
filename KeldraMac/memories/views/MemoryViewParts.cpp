/*
 * Builds two small widgets, a divider line and a section heading, each given an object name and a
 * parent by its caller.
 */
#include "memories/views/MemoryViewParts.h"

#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QLabel>
#include <QWidget>

namespace keldra {

QWidget* memoryViewDivider(const QString& objectName, QColor (*colour)(), QWidget* parent)
{
    // The colour goes on as a function, so it can be asked for again later.
    QWidget* line = PaletteWidgets::divider(colour, parent);
    line->setObjectName(objectName);
    return line;
}

QLabel* memorySectionTitle(const QString& objectName, const QString& text, QWidget* parent)
{
    QFont font = Fonts::named(QStringLiteral("Charter-Bold"), 20);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
    QLabel* title = Labels::plainText(objectName, font, parent);
    title->setText(text);
    const auto paint = [title] { Labels::setTextColor(*title, Palette::primaryText()); };
    paint();
    // With title as the context object, the connection ends when the label is destroyed, so paint
    // never runs on a dead pointer.
    QObject::connect(&Appearance::shared(), &Appearance::changed, title, paint);
    return title;
}

} // namespace keldra
