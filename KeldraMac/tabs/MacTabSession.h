#pragma once

#include "app/MacSection.h"
#include "app/TaskFlowRouter.h"
#include "threads/MacThreadScope.h"

#include <QObject>
#include <QString>

#include <optional>

namespace keldra {

// The state of one tab that outlives switching to another tab. The tab's chat, editors, autosave and
// task state join it with the tab views; what exists now is its identity, what it shows, its home
// list scope and its lifecycle.
class MacTabSession : public QObject {
    Q_OBJECT

public:
    enum class Lifecycle { inactive, active, disposed };

    MacTabSession(QString tabId, MacSection section, std::optional<QString> itemId, bool isActive,
                  QObject* parent = nullptr);

    const QString& tabId() const { return tabId_; }
    MacSection section() const { return section_; }
    const std::optional<QString>& itemId() const { return itemId_; }
    // Notifies only when the item changes.
    void setItemId(std::optional<QString> itemId);
    Lifecycle lifecycle() const { return lifecycle_; }

    // The scope of the home thread list in this tab; kept when the tab shows something else.
    MacThreadScope homeThreadScope() const { return homeThreadScope_; }
    void setHomeThreadScope(MacThreadScope scope);

    // The navigation state of the task flow shown in this tab, made with the session.
    TaskFlowRouter& taskFlowRouter() { return taskFlowRouter_; }

    // The tab is selected: its editors take commands again. A disposed session stays disposed.
    void activate();
    // The tab is left: its editors stop taking commands and a pending save is written at once.
    void deactivate();
    // The tab shows another item: the tab's state starts afresh for it and its task flow returns to
    // its root. Nothing happens when the
    // session is disposed or already shows that item.
    void retarget(MacSection section, std::optional<QString> itemId);

    // Ends the session when the user closes its tab: pending edits are written and saves already
    // started run to their end before the session lets go. A second call, or one after dispose(),
    // does nothing. The session holds no document edits yet, so there is nothing to write.
    void closeAndFlush();
    // Ends the session and drops what it holds, for the account reset; a second call does nothing.
    void dispose();
    // Lets go of the thread models the tab keeps; it keeps none yet.
    void releaseThreadViewModels() {}

signals:
    void sectionChanged();
    void itemIdChanged();
    void lifecycleChanged();
    void homeThreadScopeChanged();

private:
    void setLifecycle(Lifecycle lifecycle);
    void end();

    QString tabId_;
    MacSection section_;
    std::optional<QString> itemId_;
    Lifecycle lifecycle_;
    MacThreadScope homeThreadScope_ = MacThreadScope::all;
    TaskFlowRouter taskFlowRouter_;
};

} // namespace keldra
