/*
 * Builds the whole set of fonts in one function-local static and hands out references into it.
 * Whichever accessor runs first makes them all; later calls only read.
 */
#include "speech/TypeScale.h"

namespace keldra {

namespace {

QFont systemFont(int size, QFont::Weight weight)
{
    // A default QFont takes the application's font as it is at that moment, so the family comes
    // from there.
    QFont font;
    font.setPixelSize(size);
    font.setWeight(weight);
    return font;
}

} // namespace

struct TypeScale::Fonts {
    QFont largeTitle = systemFont(34, QFont::Bold);
    QFont title = systemFont(22, QFont::DemiBold);
    QFont headline = systemFont(17, QFont::DemiBold);
    QFont body = systemFont(17, QFont::Normal);
    QFont callout = systemFont(16, QFont::Normal);
    QFont caption = systemFont(12, QFont::Normal);
    QFont caption2 = systemFont(11, QFont::Normal);
};

const TypeScale::Fonts& TypeScale::fonts()
{
    // The language runs this initialisation once, with concurrent first callers waiting for it.
    static const Fonts made;
    return made;
}

const QFont& TypeScale::largeTitle() { return fonts().largeTitle; }
const QFont& TypeScale::title() { return fonts().title; }
const QFont& TypeScale::headline() { return fonts().headline; }
const QFont& TypeScale::body() { return fonts().body; }
const QFont& TypeScale::callout() { return fonts().callout; }
const QFont& TypeScale::caption() { return fonts().caption; }
const QFont& TypeScale::caption2() { return fonts().caption2; }

} // namespace keldra
