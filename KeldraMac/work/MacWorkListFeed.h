#pragma once

#include "app/MacViewEnvironment.h"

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

private:
    std::shared_ptr<AppDatabase> database() const;
    void bindIfChanged();
    void watchModel();

    MacViewEnvironment env_;
    bool isAppActive_;
    // The identity of the last binding: whether there was a database, and the model.
    bool boundHasDatabase_ = false;
    WorkListViewModel* boundModel_ = nullptr;
    QMetaObject::Connection snapshotWatch_;
    QMetaObject::Connection databaseWatch_;
};

} // namespace keldra
