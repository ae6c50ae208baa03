#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace keldra {

class AppState;

// Makes content inert while the settings overlay is open: disabled (content that was disabled
// stays so) and hidden from assistive technology. Lives as long as the content.
class InertWhileSettingsOpen : public QObject {
    Q_OBJECT

public:
    static void apply(AppState& appState, QWidget* content);

private:
    InertWhileSettingsOpen(AppState& appState, QWidget* content);
    void update();

    AppState& appState_;
    QPointer<QWidget> content_;
};

} // namespace keldra
