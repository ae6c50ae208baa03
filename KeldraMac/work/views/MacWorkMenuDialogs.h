#pragma once

#include "work/WorkActions.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QWidget;

namespace keldra {

class APIClient;
struct MacViewEnvironment;
class MacWorkMenuState;

class ShapeSyncManager;

// The work operations over the client and the account database the sync holds now; none while
// either service is missing.
std::optional<WorkActions> workActions(const std::shared_ptr<APIClient>& api, const std::shared_ptr<ShapeSyncManager>& sync);
std::optional<WorkActions> workActions(const MacViewEnvironment& env);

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
    QMessageBox* trashDialog() const { return trashDialog_; }

private:
    void presentArchive();
    void presentError();
    void presentTrash();
    // Opens a question whose confirming button runs the operation on the target, and empties the
    // state's question however it closes.
    void ask(QPointer<QMessageBox>& slot, const QString& title, const QString& message, const QString& confirmLabel,
             QMessageBox::ButtonRole role, std::function<QCoro::Task<std::optional<QString>>(const WorkActions&)> run,
             std::function<void()> closed);

    QWidget& host_;
    MacWorkMenuState& state_;
    Actions actions_;
    QPointer<QMessageBox> archiveDialog_;
    QPointer<QMessageBox> errorDialog_;
    QPointer<QMessageBox> trashDialog_;
};

} // namespace keldra
