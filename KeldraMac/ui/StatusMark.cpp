/*
 * Gives each status mark its translated default text and its palette colour.
 */
#include "ui/StatusMark.h"

#include "ui/Palette.h"

#include <QCoreApplication>

namespace keldra::status_mark {

QString defaultText(StatusMark mark)
{
    switch (mark) {
    case StatusMark::needsYou:
        return QCoreApplication::translate("StatusMark", "Needs you");
    case StatusMark::failed:
        return QCoreApplication::translate("StatusMark", "Failed");
    case StatusMark::ready:
        return QCoreApplication::translate("StatusMark", "Ready");
    case StatusMark::working:
        return QCoreApplication::translate("StatusMark", "Working");
    }
    // Reached only by a value outside the enum. With no default case, compilers can warn when a
    // new mark is left out of the switch.
    return {};
}

const Color& color(StatusMark mark)
{
    switch (mark) {
    case StatusMark::needsYou:
        return Palette::shared()[Palette::Entry::accent];
    case StatusMark::failed:
        return Palette::shared()[Palette::Entry::red];
    case StatusMark::ready:
        return Palette::shared()[Palette::Entry::successGreen];
    case StatusMark::working:
        // Leaves the switch for the final return, which also gives any value outside the enum a
        // valid reference.
        break;
    }
    return Palette::shared()[Palette::Entry::strongBlue];
}

} // namespace keldra::status_mark
