#pragma once

#include <QObject>

namespace keldra {

// The threads list, one shared model for the screens that list threads. Its rows and the
// observation of the local database arrive with the threads list.
class ThreadsViewModel : public QObject {
    Q_OBJECT

public:
    explicit ThreadsViewModel(QObject* parent = nullptr) : QObject(parent) {}

    // Stops observing the local database and clears the list; there is no list state yet.
    void reset() {}
};

} // namespace keldra
