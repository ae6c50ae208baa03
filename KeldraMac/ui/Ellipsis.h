#pragma once

#include <QString>

#include <functional>

namespace keldra {

// How a text cut short ends: its last shown line takes the rest of the text on one line, cut
// between characters where it no longer fits, and closes with "…". The ellipsis follows the text in
// reading order, so it sits at the right of a left-to-right line and at the left of a right-to-left one.
namespace Ellipsis {

QString mark();
// Whether the character ends a line: a line feed or a Unicode line or paragraph separator.
bool isLineBreak(QChar character);
// The rest of a text from where its last shown line starts, on that one line: its breaks as spaces.
QString oneLine(QString rest);
// How much of a text shows: all of it, or a start of it closed with the ellipsis.
struct Cut {
    qsizetype kept;
    bool ellipsis;
};
// The whole text when `fits` holds for it as it is, else the longest start of it, ending between
// characters (a letter keeps its marks, an emoji stays whole), for which `fits` holds with the
// ellipsis after it; `fits` must hold for any shorter start where it holds for a longer one.
Cut cut(const QString& text, const std::function<bool(qsizetype length, bool ellipsis)>& fits);
// The text whole when the measure finds it within the width, else cut and closed with the ellipsis.
QString elided(const QString& text, qreal width, const std::function<qreal(const QString&)>& measure);

} // namespace Ellipsis

} // namespace keldra
