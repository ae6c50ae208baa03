#include "settings/views/MenuBarExtraContent.h"

#include "app/AppModel.h"
#include "app/AppState.h"
#include "app/Navigation.h"

namespace keldra {

MenuBarExtraContent::MenuBarExtraContent(AppModel& model, std::function<void()> quit, QWidget* parent)
    : QMenu(parent)
{
    setObjectName(QStringLiteral("menu-bar-extra"));
    addAction(QStringLiteral("Open Keldra"), this, [&model] { model.showMainWindow(); });
    addAction(QStringLiteral("Settings…"), this, [&model] {
        model.showMainWindow();
        model.appState().navigation().openSettings();
    });
    addSeparator();
    addAction(QStringLiteral("Quit Keldra"), this, std::move(quit));
}

} // namespace keldra
