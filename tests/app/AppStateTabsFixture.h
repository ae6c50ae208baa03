/*
 * Gives each tab test its own AppState and turns what it holds into plain values to compare. The
 * readers query the state anew at each call, so a test can call them before and after an
 * operation. Signal counts come back as shared integers that go on counting.
 */
#pragma once

#include "app/AppState.h"
#include "app/MacTabSession.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>

namespace keldra::test {

// A fresh app state with a few helpers to read its tabs and watch its signals.
class AppStateTabsTest : public ::testing::Test {
protected:
    using Lifecycle = MacTabSession::Lifecycle;

    QStringList tabIds() const
    {
        QStringList ids;
        for (const MacTab& tab : state.tabs())
            ids.append(tab.id);
        return ids;
    }

    MacTab tab(const QString& id) const
    {
        for (const MacTab& tab : state.tabs()) {
            if (tab.id == id)
                return tab;
        }
        // Marks the test as failed but lets it run on, so the caller gets an empty tab to compare.
        ADD_FAILURE() << "no tab " << id.toStdString();
        return {};
    }

    // Only for a tab that still has a session, as the pointer is used unchecked.
    Lifecycle lifecycle(const QString& id) const { return state.tabSession(id)->lifecycle(); }

    // The history as "section:item" texts, oldest first.
    QStringList history() const
    {
        QStringList entries;
        for (const MacNavEntry& entry : state.navHistory())
            entries.append(mac_section::toRaw(entry.section()) + u':' + entry.itemId().value_or(QString()));
        return entries;
    }

    template <typename Signal>
    std::shared_ptr<int> countChanges(Signal signal)
    {
        return countChanges(state, signal);
    }

    template <typename Sender, typename Signal>
    static std::shared_ptr<int> countChanges(Sender& sender, Signal signal)
    {
        // The connection and the test share the counter, so neither can outlive it.
        auto count = std::make_shared<int>(0);
        QObject::connect(&sender, signal, &sender, [count] { ++*count; });
        return count;
    }

    QString openTab(MacSection section, const QString& itemId, const QString& title = QStringLiteral("Tab"))
    {
        return state.openTab(section, itemId, title, MacViewHint::default_);
    }

    AppState state;
};

} // namespace keldra::test
