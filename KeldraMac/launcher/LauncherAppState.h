#pragma once

#include "api/models/MemoryType.h"
#include "api/models/TaskActionType.h"
#include "core/MacSection.h"
#include "core/MacViewHint.h"
#include "settings/MacSettingsSection.h"

#include <QString>

#include <optional>

namespace keldra {

// The application state the launcher's actions reach: tabs, recordings, documents and settings.
// It lasts as long as the launcher; the host that brings the main window forward may not.
class LauncherAppState {
public:
    virtual ~LauncherAppState() = default;
    // Brings forward the tab that shows the item, else opens one; returns the tab's id.
    virtual QString openTab(MacSection section, std::optional<QString> itemId, QString title, MacViewHint hint) = 0;
    virtual void replaceTabItem(QString tabId, std::optional<QString> itemId, QString title,
                                std::optional<QString> initialMessage) = 0;
    virtual void startRecording(std::optional<MemoryType> type) = 0;
    virtual void newDocument(std::optional<TaskActionType> type) = 0;
    // None closes the settings overlay.
    virtual void showSettings(std::optional<MacSettingsSection> section) = 0;
    virtual QString makeTrackingId() = 0;
};

} // namespace keldra
