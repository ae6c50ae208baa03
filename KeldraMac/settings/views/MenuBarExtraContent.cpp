#include "settings/views/MenuBarExtraContent.h"

#include "app/Navigation.h"

namespace keldra {

MenuBarExtraContent::MenuBarExtraContent(std::function<void()> showMainWindow, Navigation& navigation,
                                         std::function<void()> quit, QWidget* parent)
    : QMenu(parent)
{
    setObjectName(QStringLiteral("menu-bar-extra"));
    addAction(QStringLiteral("Open Keldra"), this, showMainWindow);
    addAction(QStringLiteral("Settings…"), this, [showMainWindow, &navigation] {
        showMainWindow();
        navigation.openSettings();
    });
    addSeparator();
    addAction(QStringLiteral("Quit Keldra"), this, std::move(quit));
}

} // namespace keldra
