#pragma once

#include "api/models/MemoryType.h"
#include "api/models/TaskActionType.h"
#include "core/MacSection.h"
#include "core/MacViewHint.h"
#include "imports/ImportMenuChoice.h"
#include "settings/MacSettingsSection.h"

#include <QString>

#include <optional>

namespace keldra {

// What the floating launcher asks of the program that hosts it: the main window and the work its
// actions hand on.
class LauncherHosting {
public:
    virtual ~LauncherHosting() = default;
    virtual void showMainWindow() = 0;
    virtual void endMainWindowSheets() = 0;
    virtual void chooseImport(ImportMenuChoice choice) = 0;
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
