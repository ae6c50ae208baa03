#pragma once

#include <QObject>
#include <QString>

namespace keldra {

// A list of tasks. The list, its client, database and observation arrive with the tasks area; a
// new model is empty, shows "All Tasks" and observes nothing.
class TasksViewModel : public QObject {
    Q_OBJECT

public:
    explicit TasksViewModel(QObject* parent = nullptr) : QObject(parent) {}

    const QString& filter() const { return filter_; }
    const QString& searchText() const { return searchText_; }

    // Stops observing the database; there is no observation yet.
    void cancelObservation() {}

private:
    QString filter_ = QStringLiteral("All Tasks");
    QString searchText_;
};

} // namespace keldra
