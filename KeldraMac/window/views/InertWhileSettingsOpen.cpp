/*
 * Follows the navigation's settings section and switches one widget between usable and inert; the
 * widget owns the object that does so.
 */
#include "window/views/InertWhileSettingsOpen.h"

#include "app/Navigation.h"
#include "ui/AccessibilityHiding.h"

#include <QWidget>

namespace keldra {

void InertWhileSettingsOpen::apply(Navigation& navigation, QWidget* content)
{
    new InertWhileSettingsOpen(navigation, content);
}

InertWhileSettingsOpen::InertWhileSettingsOpen(Navigation& navigation, QWidget* content)
    : QObject(content)
    , navigation_(navigation)
    , content_(content)
{
    connect(&navigation_, &Navigation::settingsSectionChanged, this, &InertWhileSettingsOpen::update);
    // Settings may already be open at this point, and the signal reports only later changes.
    update();
}

void InertWhileSettingsOpen::update()
{
    const bool open = navigation_.settingsSection().has_value();
    if (!content_)
        return;
    content_->setEnabled(!open);
    accessibility::setHidden(content_, open);
}

} // namespace keldra
