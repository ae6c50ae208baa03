#include "window/views/MacListPaneView.h"

#include "app/Navigation.h"
#include "ui/Appearance.h"
#include "ui/MacShellColors.h"
#include "ui/ScreenRegistry.h"

#include <QPainter>

namespace keldra {

MacListPaneView::MacListPaneView(const MacViewEnvironment& env, QWidget* parent)
    : QWidget(parent)
    , env_(env)
{
    setObjectName(QStringLiteral("list-pane"));
    // Its paint covers it with the opaque chrome colour, so the window leaves it out of its own.
    setAttribute(Qt::WA_OpaquePaintEvent);
    Navigation& navigation = env_.navigation;
    connect(&navigation, &Navigation::loadedMacSectionsChanged, this, &MacListPaneView::mountLoaded);
    connect(&navigation, &Navigation::selectedSectionChanged, this,
            [&navigation] { navigation.insertLoadedMacSection(listSection(navigation.selectedSection())); });
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    mountLoaded();
    navigation.insertLoadedMacSection(listSection(navigation.selectedSection()));
}

MacSection MacListPaneView::listSection(MacSection section)
{
    // The sidebar marks home for exactly the sections that show the home list.
    return mac_section::sidebarSection(section);
}

QWidget* MacListPaneView::list(MacSection section) const
{
    const auto found = lists_.find(section);
    return found == lists_.end() ? nullptr : found->second.data();
}

// A section that shows another section's list gets a list of that kind of its own; a section without
// a list gets an empty area.
QWidget* MacListPaneView::makeList(MacSection section)
{
    if (QWidget* built = ScreenRegistry::shared().makeList(listSection(section), env_, this))
        return built;
    return new QWidget(this);
}

void MacListPaneView::mountLoaded()
{
    for (MacSection section : env_.navigation.loadedMacSections()) {
        if (lists_.contains(section))
            continue;
        QWidget* built = makeList(section);
        built->setObjectName(QStringLiteral("list-") + mac_section::toRaw(section));
        built->setGeometry(rect());
        lists_[section] = built;
    }
    showVisible();
}

// A hidden list keeps its widgets and their state; it takes no clicks and is absent to assistive
// technology.
void MacListPaneView::showVisible()
{
    const MacSection visible = listSection(env_.navigation.selectedSection());
    for (const auto& [section, built] : lists_) {
        built->setVisible(section == visible);
        if (section == visible)
            built->raise();
    }
}

void MacListPaneView::resizeEvent(QResizeEvent*)
{
    for (const auto& entry : lists_)
        entry.second->setGeometry(rect());
}

void MacListPaneView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), MacShellColors::chromeBackground().current());
}

} // namespace keldra
