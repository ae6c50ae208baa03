/*
 * Turns the questions and errors held in a work menu state into message boxes over a host widget.
 * A change signal from the state leads to a present method, which reads the state, builds a box
 * and opens it without waiting for an answer. Closing the box empties that entry in the state
 * again, while a confirmed operation is handed to the state to run.
 */
#include "work/views/MacWorkMenuDialogs.h"

#include "app/MacViewEnvironment.h"
#include "sync/ShapeSyncManager.h"
#include "work/MacWorkMenuState.h"

#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace keldra {

namespace {

// The box deletes itself on closing, so callers keep it in a QPointer, which then turns null and
// lets the next box open.
QMessageBox* plainBox(QWidget& host, const QString& title, const QString& message)
{
    auto* box = new QMessageBox(&host);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // One plain text: the informative text would read a server's message or a title as markup.
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(title);
    // The title is repeated in the text because macOS doesn't show a message box's window title.
    box->setText(title + QStringLiteral("\n\n") + message);
    return box;
}

} // namespace

// The database is read from the sync at the time of the call, so callers ask again for each
// operation instead of keeping the result.
std::optional<WorkActions> workActions(const std::shared_ptr<APIClient>& api, const std::shared_ptr<ShapeSyncManager>& sync)
{
    if (!api || !sync)
        return std::nullopt;
    return WorkActions(api, sync->database());
}

std::optional<WorkActions> workActions(const MacViewEnvironment& env)
{
    return workActions(env.apiClient(), env.shapeSyncManager());
}

// The host owns this object as its parent. The state is held by reference and must outlive it,
// since closing a box writes to the state.
MacWorkMenuDialogs::MacWorkMenuDialogs(QWidget& host, MacWorkMenuState& state, Actions actions)
    : QObject(&host)
    , host_(host)
    , state_(state)
    , actions_(std::move(actions))
{
    connect(&state_, &MacWorkMenuState::archiveConfirmationChanged, this, &MacWorkMenuDialogs::presentArchive);
    connect(&state_, &MacWorkMenuState::trashTargetChanged, this, &MacWorkMenuDialogs::presentTrash);
    connect(&state_, &MacWorkMenuState::actionErrorChanged, this, &MacWorkMenuDialogs::presentError);
}

void MacWorkMenuDialogs::ask(QPointer<QMessageBox>& slot, const QString& title, const QString& message,
                             const QString& confirmLabel, QMessageBox::ButtonRole role,
                             std::function<QCoro::Task<std::optional<QString>>(const WorkActions&)> run,
                             std::function<void()> closed)
{
    QMessageBox* box = plainBox(host_, title, message);
    QPushButton* confirm = box->addButton(confirmLabel, role);
    // Return and Escape both keep the work as it is.
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // The actions are fetched at the click, not when the box opens, so services that went away
    // meanwhile leave nothing to run.
    connect(confirm, &QPushButton::clicked, this, [this, run] {
        if (const std::optional<WorkActions> actions = actions_())
            state_.run([actions = *actions, run] { return run(actions); });
    });
    connect(box, &QDialog::finished, this, std::move(closed));
    slot = box;
    box->open();
}

void MacWorkMenuDialogs::presentArchive()
{
    if (!state_.archiveConfirmation() || archiveDialog_)
        return;
    // The question is copied because closing the box empties the state's own, and the operation
    // still needs its target.
    const WorkArchiveConfirmation question = *state_.archiveConfirmation();
    ask(archiveDialog_, question.title, question.message, question.confirmLabel, QMessageBox::AcceptRole,
        [target = question.target](const WorkActions& actions) { return actions.archive(target); },
        [this] { state_.setArchiveConfirmation(std::nullopt); });
}

void MacWorkMenuDialogs::presentTrash()
{
    if (!state_.trashTarget() || trashDialog_)
        return;
    const WorkTarget target = *state_.trashTarget();
    ask(trashDialog_, QStringLiteral("Move to Trash?"), target.asset().displayTitle() + QStringLiteral(" will be moved to the trash."),
        QStringLiteral("Trash"), QMessageBox::DestructiveRole,
        [target](const WorkActions& actions) { return actions.moveToTrash(target); },
        [this] { state_.setTrashTarget(std::nullopt); });
}

void MacWorkMenuDialogs::presentError()
{
    // Closing the box clears the error, and a change signal for that must not open an empty box.
    if (!state_.actionError())
        return;
    const QString title = QStringLiteral("Couldn't update your work");
    if (errorDialog_) {
        // A later failure replaces the one on screen.
        errorDialog_->setText(title + QStringLiteral("\n\n") + *state_.actionError());
        return;
    }
    QMessageBox* box = plainBox(host_, title, *state_.actionError());
    box->addButton(QStringLiteral("OK"), QMessageBox::RejectRole);
    connect(box, &QDialog::finished, this, [this] { state_.setActionError(std::nullopt); });
    errorDialog_ = box;
    box->open();
}

} // namespace keldra
