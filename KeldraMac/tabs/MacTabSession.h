#pragma once

#include "app/MacSection.h"

#include <QObject>
#include <QString>

#include <optional>

namespace keldra {

// The state of one tab that outlives switching to another tab. The tab's chat, editors, autosave and
// task state join it with the tab views; what exists now is its identity, its item and its lifecycle.
class MacTabSession : public QObject {
    Q_OBJECT

public:
    enum class Lifecycle { inactive, active, disposed };

    MacTabSession(QString tabId, MacSection section, std::optional<QString> itemId, bool isActive,
                  QObject* parent = nullptr);

    const QString& tabId() const { return tabId_; }
    MacSection section() const { return section_; }
    const std::optional<QString>& itemId() const { return itemId_; }
    // Notifies only when the item changes.
    void setItemId(std::optional<QString> itemId);
    Lifecycle lifecycle() const { return lifecycle_; }

    // Ends the session for good, when its tab is closed; a second call does nothing.
    void dispose();
    // Lets go of the thread models the tab keeps; it keeps none yet.
    void releaseThreadViewModels() {}

signals:
    void itemIdChanged();
    void lifecycleChanged();

private:
    QString tabId_;
    MacSection section_;
    std::optional<QString> itemId_;
    Lifecycle lifecycle_;
};

} // namespace keldra
