#pragma once

#include <QMenu>

#include <functional>

namespace keldra {

class AppModel;

// The menu of the menu-bar item: bring the main window forward, open the settings, quit.
class MenuBarExtraContent : public QMenu {
    Q_OBJECT

public:
    MenuBarExtraContent(AppModel& model, std::function<void()> quit, QWidget* parent = nullptr);
};

} // namespace keldra
