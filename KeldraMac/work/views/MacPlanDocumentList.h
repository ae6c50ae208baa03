#pragma once

#include "work/views/MacWorkCard.h"
#include "work/views/PlanDocumentList.h"

namespace keldra {

class AppState;
class Clock;
class MacWorkMenuState;

// The plan's documents pane: the document list with the work list's statuses, opening a document in
// the tab that shows it, else in place of the current tab, else in a new one (Ctrl-click always in a
// tab of its own), and the work menus acting on the task's work list entry.
class MacPlanDocumentList : public PlanDocumentList {
    Q_OBJECT

public:
    MacPlanDocumentList(AppState& appState, QString taskId, std::vector<WorkAsset> documents,
                        std::vector<WorkListItem> linkedWork, MacWorkMenuState& menuState,
                        MacWorkMenuItems::Actions actions, const Clock& clock, QWidget* parent = nullptr);

    // What a click on the document does; `ownTab` when Ctrl is held.
    static void openDocument(AppState& appState, const WorkAsset& document, bool ownTab);

private:
    static Hooks hooks(AppState& appState, const QString& taskId, MacWorkMenuState& menuState,
                       const MacWorkMenuItems::Actions& actions, const Clock& clock);
};

} // namespace keldra
