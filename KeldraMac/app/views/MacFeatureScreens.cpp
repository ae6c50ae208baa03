/*
 * Gathers the features' screens and settings pages into one registry by calling each feature's own
 * registration function. It also joins features that don't know each other, by passing one
 * feature's view factory to another: the workers view to the codebase pages and the notes picker
 * to the chat.
 */
#include "app/views/MacFeatureScreens.h"

#include "app/MacViewEnvironment.h"
#include "auth/views/AuthSettingsPages.h"
#include "chat/views/ChatScreens.h"
#include "codebase/views/CodebaseSettingsPages.h"
#include "core/Clock.h"
#include "chat/views/MacChatView.h"
#include "documents/views/DocumentsScreens.h"
#include "email/views/EmailScreens.h"
#include "email/views/EmailSettingsPages.h"
#include "home/views/HomeScreens.h"
#include "launch/views/LaunchSettingsPages.h"
#include "logging/views/DebugScreens.h"
#include "memories/views/MacNotesPickerView.h"
#include "memories/views/MemoriesScreens.h"
#include "notebooks/views/NotebookSettingsPages.h"
#include "people/views/PeopleScreens.h"
#include "profile/views/ProfileSettingsPages.h"
#include "providers/views/ProviderSettingsPages.h"
#include "recording/views/RecordingScreens.h"
#include "search/views/SearchSettingsPages.h"
#include "settings/views/DeviceSettingsPages.h"
#include "speech/views/SpeechSettingsPages.h"
#include "tasks/views/TasksScreens.h"
#include "threads/views/ThreadsScreens.h"
#include "work/views/MacWorkersView.h"
#include "work/views/WorkScreens.h"

namespace keldra {

// The registry receives the screens, but the notes picker is set on the chat view's class and so
// holds for the whole program, whichever registry is passed.
void registerFeatureScreens(ScreenRegistry& registry)
{
    registerHomeScreens(registry);
    registerChatScreens(registry);
    registerMemoriesScreens(registry);
    registerWorkScreens(registry);
    registerDocumentsScreens(registry);
    registerThreadsScreens(registry);
    registerTasksScreens(registry);
    registerEmailScreens(registry);
    registerPeopleScreens(registry);
    registerRecordingScreens(registry);
    registerDebugScreens(registry);
    registerAuthSettingsPages(registry);
    registerProviderSettingsPages(registry);
    registerEmailSettingsPages(registry);
    registerProfileSettingsPages(registry);
    registerNotebookSettingsPages(registry);
    // The view is built when a page asks for it, from the environment given then, and the parent
    // passed in owns it.
    registerCodebaseSettingsPages(registry, [](const MacViewEnvironment& env, QWidget* parent) {
        return new MacWorkersView(env, env.apiClient(), true, Clock::system(), parent);
    });
    registerLaunchSettingsPages(registry);
    registerSearchSettingsPages(registry);
    registerDeviceSettingsPages(registry);
    registerSpeechSettingsPages(registry);
    // The chat's notes come from the memories, which the chat views cannot name.
    MacChatView::setNotesPicker([](QSet<QString> attached,
                                   std::function<void(MacComposeAttachmentsViewModel::NoteReference)> onSelect,
                                   std::function<void()> onDismiss, const AppDependencies* deps, QWidget* parent) {
        // The picker reports a whole memory item while the chat takes a small reference, so the
        // callback is wrapped. The callbacks are moved in because they arrive by value and aren't
        // needed here afterwards.
        return new MacNotesPickerView(
            std::move(attached),
            [onSelect = std::move(onSelect)](const MemoryItem& memory) {
                // Only the id, title and raw type name cross over, which keeps the memory type out
                // of the chat.
                onSelect({memory.id, memory.title, memory_type::toRaw(memory.type)});
            },
            std::move(onDismiss), deps, parent);
    });
}

} // namespace keldra
