#pragma once

#include <QMenu>

#include <functional>

namespace keldra {

class Navigation;

// The menu of the menu-bar item: bring the main window forward, open the settings, quit.
class MenuBarExtraContent : public QMenu {
    Q_OBJECT

public:
    MenuBarExtraContent(std::function<void()> showMainWindow, Navigation& navigation, std::function<void()> quit,
                        QWidget* parent = nullptr);
};

} // namespace keldra
