#pragma once

#include "app/MacTab.h"
#include "app/MacViewEnvironment.h"
#include "work/WorkListSnapshot.h"

#include <QObject>

#include <memory>

namespace keldra {

class AppDatabase;
class WorkListViewModel;

// Keeps the application state's work list fed for as long as the main window's content lives:
// binds the current model to the signed-in account's database whenever one is open, and lets the
// tabs follow each change of the list. It never unbinds a model.
class MacWorkListFeed : public QObject {
    Q_OBJECT

public:
    MacWorkListFeed(const MacViewEnvironment& env, QObject* parent);

    // Whether the program is the active application.
    bool isAppActive() const { return isAppActive_; }

    // The asset in the active tab: a document, or the plan of a plan tab; none for other tabs.
    static std::optional<FrontWork> frontWork(const std::optional<MacTab>& activeTab,
                                              const std::vector<WorkListItem>& items);

private:
    std::shared_ptr<AppDatabase> database() const;
    void bindIfChanged();
    void watchModel();
    // Marks the work in front seen when another asset comes to the front, or it became ready.
    void followFrontWork();
    void setAppActive(bool active);

    MacViewEnvironment env_;
    bool isAppActive_;
    // The identity of the last binding: whether there was a database, and the model.
    bool boundHasDatabase_ = false;
    WorkListViewModel* boundModel_ = nullptr;
    QMetaObject::Connection snapshotWatch_;
    QMetaObject::Connection databaseWatch_;
    std::optional<FrontWork> front_;
};

} // namespace keldra
