#pragma once

#include <QObject>

namespace keldra {

// The notebook runtime's front. For now it carries only what other parts read of it: whether a
// notebook is running cells or starting a session. Main thread only.
class SandcellService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasActiveWork READ hasActiveWork WRITE setHasActiveWork NOTIFY hasActiveWorkChanged)

public:
    static SandcellService& shared();

    bool hasActiveWork() const { return hasActiveWork_; }
    void setHasActiveWork(bool active);

signals:
    void hasActiveWorkChanged(bool active);

private:
    SandcellService() = default;

    bool hasActiveWork_ = false;
};

} // namespace keldra
