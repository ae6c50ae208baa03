#pragma once

#include <QObject>

namespace keldra {

// The memories list, one shared model for the screens that list memories. Its rows and the
// observation of the local database arrive with the memories list.
class MemoriesViewModel : public QObject {
    Q_OBJECT

public:
    explicit MemoriesViewModel(QObject* parent = nullptr) : QObject(parent) {}

    // Stops the observation and clears the list; there is no list state yet.
    void reset() {}
};

} // namespace keldra
