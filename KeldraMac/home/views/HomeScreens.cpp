#include "home/views/HomeScreens.h"

#include "app/MacTab.h"
#include "home/views/MacDigestDetailView.h"
#include "home/views/MacHomeLandingView.h"
#include "home/views/MacHomeListView.h"
#include "ui/ScreenRegistry.h"

namespace keldra {

namespace {

// A read tab's item id for the digest of a day: the prefix and the date.
const QString homeDigestPrefix = QStringLiteral("digest:");

} // namespace

void registerHomeScreens(ScreenRegistry& registry)
{
    registry.registerList(MacSection::home,
                          [](const MacViewEnvironment& env, QWidget* parent) { return new MacHomeListView(env, parent); });
    // A home tab with no item lands on today's digest or the first Thread, else on the empty home.
    registry.registerStartScreen(MacSection::home,
                                 [](const MacViewEnvironment& env, QWidget* parent) { return new MacHomeLandingView(env, parent); });
    registry.registerItemScreen(
        MacSection::read,
        [](const MacViewEnvironment& env, const MacTab& tab, const std::shared_ptr<MacTabSession>&, QWidget* parent) {
            return new MacDigestDetailView(env, tab.itemId->mid(homeDigestPrefix.size()), tab.id, parent);
        },
        homeDigestPrefix);
}

} // namespace keldra
