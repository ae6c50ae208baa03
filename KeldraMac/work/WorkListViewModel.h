#pragma once

#include <QObject>

#include <memory>

namespace keldra {

class AppDatabase;

// The work list, shared by the sidebar, the work list, its menus and the plan screens. Made without
// a database while nobody is signed in. Its snapshot, observation and clock arrive with the work
// list.
class WorkListViewModel : public QObject {
    Q_OBJECT

public:
    explicit WorkListViewModel(std::shared_ptr<AppDatabase> database = nullptr, QObject* parent = nullptr)
        : QObject(parent)
        , database_(std::move(database))
    {
    }

    const std::shared_ptr<AppDatabase>& database() const { return database_; }

    // Cancels the observation and clock tasks; none run yet.
    void stop() {}

private:
    std::shared_ptr<AppDatabase> database_;
};

} // namespace keldra
