// The screen stack and the list of recently opened objects it feeds.

#include "app/Navigation.h"

#include "core/Clock.h"
#include "core/Defaults.h"
#include "core/Timestamp.h"
#include "logging/RemoteLog.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <optional>

namespace keldra {

namespace {

using Json = nlohmann::ordered_json;

constexpr char recentlyOpenedKey[] = "recentlyOpened.objects";
constexpr std::size_t recentlyOpenedLimit = 12;
constexpr std::array<std::string_view, 5> openedKinds{"thread", "memory", "draft", "chat", "person"};

struct OpenedObject {
    std::string kind;
    std::string id;
    std::optional<std::string> conversationId;
};

// The object a screen shows, for the screens that show one.
std::optional<OpenedObject> openedObject(const Screen& screen)
{
    if (const auto* chat = screen.payload<Screen::Chat>(); chat && chat->conversationId)
        return OpenedObject{"chat", chat->conversationId->toStdString(), std::nullopt};
    if (const auto* editor = screen.payload<Screen::AssetEditor>())
        return OpenedObject{"draft", editor->assetId.toStdString(), editor->conversationId.toStdString()};
    if (const auto* memory = screen.payload<Screen::MemoryDetail>())
        return OpenedObject{"memory", memory->memoryId.toStdString(), std::nullopt};
    if (const auto* thread = screen.payload<Screen::ThreadDetail>())
        return OpenedObject{"thread", thread->threadId.toStdString(), std::nullopt};
    return std::nullopt;
}

bool isOpenedObject(const Json& entry)
{
    if (!entry.is_object() || !entry.contains("kind") || !entry.contains("id"))
        return false;
    const Json& kind = entry["kind"];
    if (!kind.is_string() || std::find(openedKinds.begin(), openedKinds.end(), kind.get<std::string>()) == openedKinds.end())
        return false;
    if (!entry["id"].is_string())
        return false;
    if (entry.contains("conversationId") && !entry["conversationId"].is_string())
        return false;
    return !entry.contains("openedAt") || entry["openedAt"].is_number();
}

// The stored list; anything unreadable in it counts as an empty list.
Json loadRecentlyOpened(const Defaults& defaults)
{
    const std::optional<QString> stored = defaults.string(QLatin1String(recentlyOpenedKey));
    if (!stored)
        return Json::array();
    Json list = Json::parse(stored->toStdString(), nullptr, false);
    if (!list.is_array() || !std::all_of(list.begin(), list.end(), isOpenedObject))
        return Json::array();
    return list;
}

void recordOpened(Defaults& defaults, const OpenedObject& object, Timestamp openedAt)
{
    Json list = loadRecentlyOpened(defaults);
    Json kept = Json::array();
    for (const Json& entry : list) {
        if (entry["kind"] != object.kind || entry["id"] != object.id)
            kept.push_back(entry);
    }
    Json recorded = {{"kind", object.kind}, {"id", object.id}};
    if (object.conversationId)
        recorded["conversationId"] = *object.conversationId;
    recorded["openedAt"] = timestamp::secondsSinceReferenceDate(openedAt);
    kept.insert(kept.begin(), std::move(recorded));
    if (kept.size() > recentlyOpenedLimit)
        kept.erase(kept.begin() + recentlyOpenedLimit, kept.end());
    defaults.setString(QLatin1String(recentlyOpenedKey), QString::fromStdString(kept.dump()));
}

} // namespace

void Navigation::setNavigationPath(QList<Screen> path)
{
    if (path == navigationPath_)
        return;
    navigationPath_ = std::move(path);
    emit navigationPathChanged();
}

void Navigation::recordRecentlyOpened(const Screen& screen)
{
    navigationPath_.append(screen);
    emit navigationPathChanged();
    if (const std::optional<OpenedObject> object = openedObject(screen)) {
        Defaults& defaults = recentlyOpenedDefaults_ ? *recentlyOpenedDefaults_ : Defaults::shared();
        const Clock& clock = recentlyOpenedClock_ ? *recentlyOpenedClock_ : Clock::system();
        recordOpened(defaults, *object, clock.now());
    }
}

void Navigation::navigate(const Screen& screen)
{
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
    if (const auto log = RemoteLog::current())
        log->log(RemoteLog::Level::info, QStringLiteral("User navigated to: ") + screen.description(),
                 QStringLiteral("Analytics"), std::nullopt);
}

void Navigation::setRecentlyOpenedStore(Defaults* defaults, const Clock* clock)
{
    recentlyOpenedDefaults_ = defaults;
    recentlyOpenedClock_ = clock;
}

} // namespace keldra
