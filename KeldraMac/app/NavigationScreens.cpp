// The screen stack and the list of recently opened objects it feeds.

#include "app/Navigation.h"

#include "core/Clock.h"
#include "core/Defaults.h"
#include "core/Timestamp.h"
#include "logging/RemoteLog.h"
#include "search/RecentlyOpened.h"

#include <optional>

namespace keldra {

namespace {

// The object a screen shows, for the screens that show one.
std::optional<OpenedObject> openedObject(const Screen& screen)
{
    // A chat without a conversation id fails this test and ends as no object, so a new, still
    // empty chat is not listed as recently opened.
    if (const auto* chat = screen.payload<Screen::Chat>(); chat && chat->conversationId)
        return OpenedObject{SearchKind::chat, *chat->conversationId, std::nullopt, std::nullopt};
    // A draft is the one kind that also carries its conversation id.
    if (const auto* editor = screen.payload<Screen::AssetEditor>())
        return OpenedObject{SearchKind::draft, editor->assetId, editor->conversationId, std::nullopt};
    if (const auto* memory = screen.payload<Screen::MemoryDetail>())
        return OpenedObject{SearchKind::memory, memory->memoryId, std::nullopt, std::nullopt};
    if (const auto* thread = screen.payload<Screen::ThreadDetail>())
        return OpenedObject{SearchKind::thread, thread->threadId, std::nullopt, std::nullopt};
    return std::nullopt;
}

} // namespace

void Navigation::setNavigationPath(QList<Screen> path)
{
    if (path == navigationPath_)
        return;
    navigationPath_ = std::move(path);
    emit navigationPathChanged();
}

// Pushes without comparing, so opening the same screen twice stacks it twice. The signal goes out
// before the object is recorded, so a directly connected observer that reads the recent list does
// not find this visit yet.
void Navigation::recordRecentlyOpened(Screen screen)
{
    navigationPath_.append(screen);
    emit navigationPathChanged();
    const std::optional<OpenedObject> object = openedObject(screen);
    if (!object)
        return;
    // Chosen at each call, so a store set later applies from the next screen on. Each of the two
    // falls back on its own: a given store can be used with the system clock.
    Defaults& defaults = recentlyOpenedDefaults_ ? *recentlyOpenedDefaults_ : Defaults::shared();
    const Clock& clock = recentlyOpenedClock_ ? *recentlyOpenedClock_ : Clock::system();
    RecentlyOpened(defaults).record(*object, clock.now());
}

void Navigation::navigate(Screen screen)
{
    // The push happens at once; only the analytics event waits, holding its own copy of the
    // screen, so it names the right one even if the stack has changed by then.
    recordRecentlyOpened(screen);
    // Sent later from the event loop, as every analytics event; dropped when the state is gone.
    QMetaObject::invokeMethod(this, [this, screen] { trackScreenView(screen); }, Qt::QueuedConnection);
}

void Navigation::popScreen()
{
    if (navigationPath_.isEmpty())
        return;
    navigationPath_.removeLast();
    emit navigationPathChanged();
}

// Works on a copy and hands it over in one step, so observers get one signal and never see the
// stack without its top. Replacing the top with an equal screen emits nothing. The new screen is
// not noted as recently opened.
void Navigation::replaceTopScreen(const Screen& screen)
{
    QList<Screen> path = navigationPath_;
    if (!path.isEmpty())
        path.removeLast();
    path.append(screen);
    setNavigationPath(std::move(path));
}

void Navigation::trackScreenView(const Screen& screen) const
{
    // Without a current log the event is dropped.
    if (const auto log = RemoteLog::current())
        log->log(RemoteLog::Level::info, QStringLiteral("User navigated to: ") + screen.description(),
                 QStringLiteral("Analytics"), std::nullopt);
}

// Both pointers are borrowed and must stay valid while they are set; passing null brings back the
// default for that one.
void Navigation::setRecentlyOpenedStore(Defaults* defaults, const Clock* clock)
{
    recentlyOpenedDefaults_ = defaults;
    recentlyOpenedClock_ = clock;
}

} // namespace keldra
