#pragma once

#include <QObject>

namespace keldra {

// The supervisor of the codebase service. For now it carries only what other parts read of it:
// whether a codebase design session is still running. Main thread only.
class ManagedCodebaseService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasActiveDesigns READ hasActiveDesigns WRITE setHasActiveDesigns NOTIFY hasActiveDesignsChanged)

public:
    static ManagedCodebaseService& shared();

    bool hasActiveDesigns() const { return hasActiveDesigns_; }
    void setHasActiveDesigns(bool active);

signals:
    void hasActiveDesignsChanged(bool active);

private:
    ManagedCodebaseService() = default;

    bool hasActiveDesigns_ = false;
};

} // namespace keldra
