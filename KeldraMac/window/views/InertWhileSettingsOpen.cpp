#include "window/views/InertWhileSettingsOpen.h"

#include "app/AppState.h"
#include "app/Navigation.h"
#include "ui/AccessibilityHiding.h"

#include <QWidget>

namespace keldra {

void InertWhileSettingsOpen::apply(AppState& appState, QWidget* content)
{
    new InertWhileSettingsOpen(appState, content);
}

InertWhileSettingsOpen::InertWhileSettingsOpen(AppState& appState, QWidget* content)
    : QObject(content)
    , appState_(appState)
    , content_(content)
{
    connect(&appState_.navigation(), &Navigation::settingsSectionChanged, this, &InertWhileSettingsOpen::update);
    update();
}

void InertWhileSettingsOpen::update()
{
    const bool open = appState_.navigation().settingsSection().has_value();
    if (!content_)
        return;
    content_->setEnabled(!open);
    accessibility::setHidden(content_, open);
}

} // namespace keldra
