#pragma once

#include "app/MacViewEnvironment.h"
#include "core/Timestamp.h"
#include "sync/ElectricSyncMonitor.h"

#include <QString>
#include <QWidget>

#include <map>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTimer;
class QVBoxLayout;

namespace keldra {

// The inspector's shape-sync page: every shape's live status beside the position saved in the
// account database, the sync's failures, and reconnecting the lists.
class MacDebugElectricView : public QWidget {
    Q_OBJECT

public:
    struct SavedState {
        QString offset;
        std::optional<QString> handle;
        bool operator==(const SavedState&) const = default;
    };
    struct Row {
        QString id;
        std::optional<ElectricSyncMonitor::Shape> live;
        std::optional<SavedState> saved;
        bool isRetrying() const;
        bool isListShape() const;
    };

    explicit MacDebugElectricView(const MacViewEnvironment& env, ElectricSyncMonitor& monitor = ElectricSyncMonitor::shared(),
                                  QWidget* parent = nullptr);

    static std::vector<Row> rows(const std::map<QString, ElectricSyncMonitor::Shape>& shapes,
                                 const std::map<QString, SavedState>& saved, const QString& filter, bool showDetailShapes);
    static QString relativeAge(Timestamp date, Timestamp now);
    // One line per event: time (UTC, to the second), kind, shape and message, tab-separated.
    static QString eventLog(const std::deque<ElectricSyncMonitor::Event>& events);

    void loadSavedStates();
    // Restarts the list syncs from their saved positions, as waking the computer does; the
    // database stays bound.
    void reconnectLists();
    void copyEvents();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void render();
    QWidget* rowBlock(const Row& row, QWidget* parent) const;
    static QWidget* eventEntry(const ElectricSyncMonitor::Event& event, QWidget* parent);

    MacViewEnvironment env_;
    ElectricSyncMonitor& monitor_;
    std::map<QString, SavedState> saved_;
    QLineEdit* filter_ = nullptr;
    QCheckBox* detailShapes_ = nullptr;
    QLabel* counts_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listColumn_ = nullptr;
    QWidget* events_ = nullptr;
    QVBoxLayout* eventColumn_ = nullptr;
    QTimer* refresh_ = nullptr;
};

} // namespace keldra
