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
    return {};
}

const Color& color(StatusMark mark)
{
    switch (mark) {
    case StatusMark::needsYou:
        return Palette::shared()[21];
    case StatusMark::failed:
        return Palette::shared()[10];
    case StatusMark::ready:
        return Palette::shared()[81];
    case StatusMark::working:
        break;
    }
    return Palette::shared()[58];
}

} // namespace keldra::status_mark
