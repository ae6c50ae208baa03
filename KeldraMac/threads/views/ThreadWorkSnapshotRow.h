#pragma once

#include "api/models/APIThreadWork.h"

#include <QWidget>

namespace keldra {

// One snapshot of the Thread's linked work: its title, when it was taken and whether the work had
// finished.
class ThreadWorkSnapshotRow : public QWidget {
    Q_OBJECT

public:
    explicit ThreadWorkSnapshotRow(APIThreadWork::Snapshot snapshot, QWidget* parent = nullptr);
};

} // namespace keldra
