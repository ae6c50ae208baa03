#pragma once

#include "work/WorkActions.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QMessageBox;
class QWidget;

namespace keldra {

class MacWorkMenuState;

// The archive confirmation and the error alert of a screen's work menus, opened over the host
// whenever the menu state asks for one, never blocking.
class MacWorkMenuDialogs : public QObject {
    Q_OBJECT

public:
    // None while the services are missing: then confirming changes nothing.
    using Actions = std::function<std::optional<WorkActions>()>;

    MacWorkMenuDialogs(QWidget& host, MacWorkMenuState& state, Actions actions);

    QMessageBox* archiveDialog() const { return archiveDialog_; }
    QMessageBox* errorDialog() const { return errorDialog_; }

    // The plain archive question for the target's asset.
    static QString archiveTitle(const WorkTarget& target);

private:
    void presentArchive();
    void presentError();

    QWidget& host_;
    MacWorkMenuState& state_;
    Actions actions_;
    QPointer<QMessageBox> archiveDialog_;
    QPointer<QMessageBox> errorDialog_;
};

} // namespace keldra
