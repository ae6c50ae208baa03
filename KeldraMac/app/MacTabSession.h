#pragma once

#include "core/MacSection.h"
#include "app/TabState.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <typeindex>
#include <utility>
#include <vector>

namespace keldra {

// One tab's identity and lifecycle, and the state each feature keeps in the tab while it shows
// another tab. A feature reaches its state through state<T>(), which makes it on first use; the
// session decides in one place when every state saves, stops and resets as the tab is hidden,
// pointed elsewhere or closed. Main thread only. Setters notify only when the value changes.
class MacTabSession : public QObject {
    Q_OBJECT

public:
    enum class Lifecycle { inactive, active, disposed };

    MacTabSession(QString tabId, MacSection section, std::optional<QString> itemId, bool isActive,
                  QObject* parent = nullptr);
    ~MacTabSession() override;

    const QString& tabId() const { return tabId_; }
    MacSection section() const { return section_; }
    const std::optional<QString>& itemId() const { return itemId_; }
    // For the same section's item changing under the tab: nothing is saved or reset.
    void setItemId(std::optional<QString> itemId);
    Lifecycle lifecycle() const { return lifecycle_; }
    // How many retargets took effect.
    int generation() const { return generation_; }

    // The feature's state in this tab, made on first use as State(const MacTabSession&). It lives
    // as long as the session.
    template <typename State>
    State& state()
    {
        if (TabState* found = findState(typeid(State)))
            return static_cast<State&>(*found);
        auto made = std::make_unique<State>(std::as_const(*this));
        State& added = *made;
        addState(typeid(State), std::move(made));
        return added;
    }
    // The feature's state, or none when nothing has asked for it yet.
    template <typename State>
    State* existingState()
    {
        return static_cast<State*>(findState(typeid(State)));
    }

    // The tab is selected: its editors take commands again. A disposed session stays disposed.
    void activate();
    // The tab is left: its editors stop taking commands, waiting edits are saved now and observers
    // pause. Only an active session acts.
    void deactivate();
    // The tab shows another section or item: what belonged to the previous item is saved, stopped
    // and reset. Nothing happens when the session is disposed or already shows that item.
    void retarget(MacSection section, std::optional<QString> itemId);

    // Ends the session when the user closes its tab: waiting edits are saved now and started saves
    // run to their end, even after the session itself is gone. Returns how to drop those saves.
    std::vector<TabWorkCanceller> closeAndFlush();
    // Ends the session and drops every save, for the account reset: nothing may reach the next
    // account. A second call, or one after closeAndFlush(), does nothing.
    void dispose();

signals:
    void sectionChanged();
    void itemIdChanged();
    void lifecycleChanged();
    void generationChanged();

private:
    TabState* findState(std::type_index type) const;
    void addState(std::type_index type, std::unique_ptr<TabState> state);
    // Calls every state in the order they were made, including those made meanwhile.
    void forEachState(const std::function<void(TabState&)>& call);
    void forEachState(void (TabState::*hook)());
    void setLifecycle(Lifecycle lifecycle);
    // The saves are settled: every state pauses, stops and lets go, and the session is disposed.
    void end();

    const QString tabId_;
    MacSection section_;
    std::optional<QString> itemId_;
    Lifecycle lifecycle_;
    int generation_ = 0;
    std::vector<std::pair<std::type_index, std::unique_ptr<TabState>>> states_;
};

} // namespace keldra
