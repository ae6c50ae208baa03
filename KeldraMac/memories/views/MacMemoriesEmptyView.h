#pragma once

#include <QWidget>

namespace keldra {

class AppState;
class Defaults;

// The start screen of the memories section, shown while no memory is open: its "Record" button
// starts a recording in the active tab.
class MacMemoriesEmptyView : public QWidget {
    Q_OBJECT

public:
    MacMemoriesEmptyView(Defaults& defaults, AppState& appState, QWidget* parent = nullptr);

    QString selectedModelId() const;
    void setSelectedModelId(const QString& modelId);

private:
    Defaults& defaults_;
};

} // namespace keldra
