#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace keldra {

class Navigation;

// Makes content inert while the settings overlay is open: disabled (content that was disabled
// stays so) and hidden from assistive technology. Lives as long as the content.
class InertWhileSettingsOpen : public QObject {
    Q_OBJECT

public:
    static void apply(Navigation& navigation, QWidget* content);

private:
    InertWhileSettingsOpen(Navigation& navigation, QWidget* content);
    void update();

    Navigation& navigation_;
    QPointer<QWidget> content_;
};

} // namespace keldra
