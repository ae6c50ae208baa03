#pragma once

#include <QObject>

namespace keldra {

// A rich-text editor that formatting commands can be routed to.
class MacEditorCommandTarget : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Gives up keyboard focus when the editor holds it.
    virtual void resignFocus() = 0;
};

} // namespace keldra
