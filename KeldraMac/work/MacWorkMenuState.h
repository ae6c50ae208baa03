#pragma once

#include <QObject>

namespace keldra {

// What the work menus and their dialogs share: each screen that shows work menus owns one, created
// empty. The confirmations and the error the dialogs show join it with the work menus.
class MacWorkMenuState : public QObject {
    Q_OBJECT

public:
    explicit MacWorkMenuState(QObject* parent = nullptr) : QObject(parent) {}
};

} // namespace keldra
