/*
 * Shows the state of the codebase service, the Codex in use and the connected folders on three
 * cards, with buttons to act on each. The constructor builds the cards, connects the signals, then
 * fills the cards through showService(), showCodex() and showConnections(). Each of these reads
 * the current state in full, so a signal needs to carry no data. The buttons start tasks or calls
 * on the service or the controller and change no label themselves; redrawing is left to the
 * signals. Without a controller the service card still works, and the other two show fixed
 * sentences.
 */
#include "codebase/views/CodebaseSettingsView.h"

#include "codebase/CodebaseDesignController.h"
#include "codebase/ManagedCodebaseService.h"
#include "codebase/views/CodebaseViewText.h"
#include "core/Detached.h"
#include "core/PlatformWords.h"
#include "ui/LayoutItems.h"
#include "ui/MacSettingsCard.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace keldra {

namespace {

using Phase = ManagedCodebaseService::Phase;

QLabel* codebaseDetail(const QString& objectName, const QString& text, QWidget* parent)
{
    return PaletteWidgets::paragraph(objectName, text, Fonts::system(12), &Palette::mutedInk, parent);
}

QLabel* codebaseTitle(const QString& objectName, const QString& text, QWidget* parent)
{
    QLabel* label = PaletteWidgets::text(objectName, Fonts::named(QStringLiteral("Charter-Bold"), 14), &Palette::ink, parent);
    label->setText(text);
    return label;
}

QPushButton* codebaseButton(const QString& objectName, const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setObjectName(objectName);
    button->setAccessibleName(title);
    // Return pressed in a surrounding dialog must not press one of these buttons.
    button->setAutoDefault(false);
    return button;
}


// A card's main row: a column of texts on the left, then whatever the caller adds on the right.
QWidget* cardRow(QWidget* parent, QHBoxLayout*& line, QVBoxLayout*& texts)
{
    // Both references are overwritten, so callers pass in null pointers. The layouts belong to the
    // row and go with it.
    auto* row = new QWidget(parent);
    line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The stretch gives the texts all spare width, which pushes later widgets to the right edge.
    line->addLayout(texts, 1);
    return row;
}

QString stateTitle(const ManagedCodebaseService& service)
{
    switch (service.phase()) {
    case Phase::stopped:
        return service.manuallyStopped() ? QStringLiteral("Stopped") : QStringLiteral("Ready when you need it");
    case Phase::starting:
        return QStringLiteral("Starting…");
    case Phase::running:
        return service.designs().empty() ? QStringLiteral("Running, idle") : QStringLiteral("Running");
    // Leaves the switch for the return below it. With every phase listed and no default, the
    // compiler can warn when a phase is added.
    case Phase::stopping:
        break;
    }
    return QStringLiteral("Stopping…");
}

// None for a running service with nothing to do: there is nothing to add to "Running, idle".
std::optional<QString> stateDetail(const ManagedCodebaseService& service)
{
    // A problem comes before the phase, so its message can stand under any title, "Running"
    // included.
    if (service.problem())
        return service.problem()->userMessage();
    switch (service.phase()) {
    case Phase::running:
        if (service.designs().empty())
            return std::nullopt;
        // Three designs read "3 using your codebase."
        return QString::number(service.designs().size()) + QStringLiteral(" using your codebase.");
    case Phase::stopped:
        if (service.manuallyStopped())
            return QStringLiteral("It stays stopped until you start it.");
        break;
    case Phase::starting:
    case Phase::stopping:
        break;
    }
    return QStringLiteral("It isn't running, and nothing is read.");
}

// Permission is named only for a readable checkout and while the check is still open; the other
// states show just what is wrong. A checkout on "main" with edits and permission reads "main · has
// local changes · Codex may read it", and one without a branch starts with "detached".
QString statusLine(const CodebaseConnectionStatus& status, bool authorized)
{
    const QString allowed = authorized ? QStringLiteral("Codex may read it") : QStringLiteral("Not yet allowed");
    const QString dot = QStringLiteral(" · ");
    if (const auto* ready = status.ready())
        return ready->branch.value_or(QStringLiteral("detached")) + dot
            + (ready->hasLocalChanges ? QStringLiteral("has local changes") : QStringLiteral("clean")) + dot + allowed;
    if (const auto* moved = std::get_if<CodebaseConnectionStatus::Moved>(&status.value))
        return QStringLiteral("Moved to ") + codebase_text::shownPath(moved->path);
    if (std::holds_alternative<CodebaseConnectionStatus::NotGit>(status.value))
        return QStringLiteral("Not a Git checkout");
    if (const auto* unavailable = std::get_if<CodebaseConnectionStatus::Unavailable>(&status.value))
        return unavailable->message;
    if (std::holds_alternative<CodebaseConnectionStatus::Missing>(status.value))
        return QStringLiteral("Folder not found");
    return QStringLiteral("Checking…") + dot + allowed;
}

} // namespace

CodebaseSettingsView::CodebaseSettingsView(ManagedCodebaseService& service, CodebaseDesignController* controller,
                                           QWidget* parent)
    : QWidget(parent), service_(service), controller_(controller)
{
    setObjectName(QStringLiteral("settings.codebases"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(buildServiceCard());
    column->addWidget(buildCodexCard());
    column->addWidget(buildConnectionsCard());
    // One list can hold the four signals because they share a single type. Whichever fires, the
    // whole service card is drawn again.
    for (auto signal : {&ManagedCodebaseService::phaseChanged, &ManagedCodebaseService::problemChanged,
                        &ManagedCodebaseService::manuallyStoppedChanged, &ManagedCodebaseService::designsChanged})
        connect(&service_, signal, this, &CodebaseSettingsView::showService);
    if (controller_) {
        connect(&controller_->store(), &CodebaseConnectionStore::connectionsChanged, this, &CodebaseSettingsView::showConnections);
        connect(&controller_->store(), &CodebaseConnectionStore::statusesChanged, this, &CodebaseSettingsView::showConnections);
        connect(&controller_->locator(), &CodexLocator::setupChanged, this, &CodebaseSettingsView::showCodex);
    }
    // The signals report later changes only, so the present state is drawn once here. It has to
    // follow the building of the cards, which makes the labels these functions write to.
    showService();
    showCodex();
    showConnections();
}

// Each showing checks Codex and the folders again; the check ends with the page.
void CodebaseSettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window restored after being minimised is no new showing of the page.
    if (!controller_ || event->spontaneous())
        return;
    detach(this, [controller = controller_](Bound bound) -> QCoro::Task<void> {
        co_await bound(controller->refreshChecks());
    }, QStringLiteral("CodebaseSettingsView"));
}

QWidget* CodebaseSettingsView::buildServiceCard()
{
    auto* card = new MacSettingsCard(QStringLiteral("CODEBASE ACCESS"), this);
    QHBoxLayout* line = nullptr;
    QVBoxLayout* texts = nullptr;
    QWidget* row = cardRow(card, line, texts);
    stateTitle_ = codebaseTitle(QStringLiteral("settings.codebase.state"), QString(), row);
    stateDetail_ = codebaseDetail(QStringLiteral("settings.codebase.detail"), QString(), row);
    texts->addWidget(stateTitle_);
    texts->addWidget(stateDetail_);
    startStop_ = codebaseButton(QStringLiteral("settings.codebase.startStop"), QStringLiteral("Start"), row);
    line->addWidget(startStop_);
    connect(startStop_, &QPushButton::clicked, this, [this] {
        ManagedCodebaseService& service = service_;
        // The phase at the moment of the click decides, not the button's title. A service still
        // starting can be stopped too.
        if (service.phase() == Phase::running || service.phase() == Phase::starting) {
            // The task is given no owner and holds only the service, so nothing in it touches this
            // page. The service has to outlive the task.
            detach([&service]() -> QCoro::Task<void> { co_await service.stop(ServiceCommandStopReason::user, true); },
                   QStringLiteral("CodebaseSettingsView"));
            return;
        }
        detach([&service]() -> QCoro::Task<void> {
            // Cleared before the start, so the user's earlier stop no longer stands when start()
            // runs.
            service.clearManualStop();
            co_await service.start();
        }, QStringLiteral("CodebaseSettingsView"));
    });
    card->content().addWidget(row);
    // showService() decides when this button can be seen.
    endWork_ = codebaseButton(QStringLiteral("settings.codebase.endWork"), QStringLiteral("End Its Work Now"), card);
    connect(endWork_, &QPushButton::clicked, this, [this] {
        ManagedCodebaseService& service = service_;
        detach([&service]() -> QCoro::Task<void> { co_await service.endWork(); }, QStringLiteral("CodebaseSettingsView"));
    });
    card->content().addWidget(endWork_, 0, Qt::AlignLeft);
    card->content().addWidget(codebaseDetail(
        QStringLiteral("settings.codebase.about"),
        QStringLiteral("Keldra starts this only when a document uses a codebase, and stops it when you quit Keldra, "
                       "sign out, or an update installs. Stopping it ends anything that is reading your code; it keeps "
                       "writing, and says it isn't fully grounded."),
        card));
    return card;
}

void CodebaseSettingsView::showService()
{
    stateTitle_->setText(stateTitle(service_));
    const std::optional<QString> detail = stateDetail(service_);
    stateDetail_->setText(detail.value_or(QString()));
    stateDetail_->setVisible(detail.has_value());
    // Has to be the same test as in the click handler of startStop_, or the button would say one
    // thing and do another.
    const bool running = service_.phase() == Phase::running || service_.phase() == Phase::starting;
    const QString title = running ? QStringLiteral("Stop") : QStringLiteral("Start");
    startStop_->setText(title);
    // codebaseButton() set this name once, and it doesn't follow the text, so a screen reader
    // would go on saying "Start".
    startStop_->setAccessibleName(title);
    // While stopping, the title already reads "Start", but it can't be pressed until the phase has
    // moved on.
    startStop_->setEnabled(service_.phase() != Phase::stopping);
    // Offered only when a stop has run into a problem; during an ordinary stop it stays hidden.
    endWork_->setVisible(service_.phase() == Phase::stopping && service_.problem());
}

QWidget* CodebaseSettingsView::buildCodexCard()
{
    auto* card = new MacSettingsCard(QStringLiteral("CODEX"), this);
    card->content().setSpacing(8);
    // The three state labels are not made in this case, which is why showCodex() returns early on
    // the same test.
    if (!controller_) {
        card->content().addWidget(codebaseDetail(QStringLiteral("settings.codex.signIn"), QStringLiteral("Sign in to set this up."), card));
    } else {
        QHBoxLayout* line = nullptr;
        QVBoxLayout* texts = nullptr;
        QWidget* row = cardRow(card, line, texts);
        codexTitle_ = codebaseTitle(QStringLiteral("settings.codex.state"), QString(), row);
        codexFound_ = codebaseDetail(QStringLiteral("settings.codex.found"), QString(), row);
        codexDetail_ = codebaseDetail(QStringLiteral("settings.codex.detail"), QString(), row);
        for (QLabel* label : {codexTitle_, codexFound_, codexDetail_})
            texts->addWidget(label);
        CodebaseDesignController* controller = controller_;
        auto* choose = codebaseButton(QStringLiteral("settings.codex.choose"), QStringLiteral("Choose…"), row);
        // Receiver and task owner are the controller, not the page, and the lambda holds no
        // pointer to the page. A choice or check begun here is therefore not tied to the page,
        // unlike the one in showEvent().
        connect(choose, &QPushButton::clicked, controller, [controller] {
            detach(controller, [controller](Bound bound) { return bound(controller->chooseCodex()); },
                   QStringLiteral("CodebaseSettingsView"));
        });
        auto* check = codebaseButton(QStringLiteral("settings.codex.check"), QStringLiteral("Check Again"), row);
        connect(check, &QPushButton::clicked, controller, [controller] {
            detach(controller, [controller](Bound bound) {
                return bound(controller->locator().refresh(controller->checker()));
            }, QStringLiteral("CodebaseSettingsView"));
        });
        line->addWidget(choose);
        line->addWidget(check);
        card->content().addWidget(row);
    }
    card->content().addWidget(codebaseDetail(
        QStringLiteral("settings.codex.about"),
        PlatformWords::local(QStringLiteral("Keldra uses the Codex installed on this Mac and its own sign-in. It doesn't "
                                            "install Codex, sign you in, or change how Codex is billed.")),
        card));
    return card;
}

void CodebaseSettingsView::showCodex()
{
    if (!controller_)
        return;
    const CodexSetup& setup = controller_->locator().setup();
    // Kept for the missing, unsupported and unreachable states, which differ only in their detail.
    // Ready replaces it, and so does the last branch, where no result is known yet.
    QString title = QStringLiteral("Needs attention");
    std::optional<QString> found;
    std::optional<QString> detail;
    if (const CodexCheck* check = setup.ready()) {
        title = QStringLiteral("Ready");
        // Either half can be absent: with no version and no path the line reads "Codex · found
        // automatically".
        found = check->version.value_or(QStringLiteral("Codex")) + QStringLiteral(" · ")
            + (check->path ? codebase_text::shownPath(*check->path) : QStringLiteral("found automatically"));
        detail = QStringLiteral("Codex has what Keldra needs. Whether you're signed in to Codex, and your usage, are "
                                "checked when a document reads your code.");
    } else if (std::holds_alternative<CodexSetup::Missing>(setup.value)) {
        detail = QStringLiteral("Keldra could not find Codex. Install it, or choose where it is.");
    } else if (const auto* unsupported = std::get_if<CodexSetup::Unsupported>(&setup.value)) {
        detail = unsupported->problem;
    } else if (const auto* unreachable = std::get_if<CodexSetup::Unreachable>(&setup.value)) {
        detail = unreachable->message;
    } else {
        title = QStringLiteral("Checking…");
    }
    codexTitle_->setText(title);
    codexFound_->setText(found.value_or(QString()));
    // A hidden label takes no room in the column, whereas an empty one left visible would leave a
    // gap.
    codexFound_->setVisible(found.has_value());
    codexDetail_->setText(detail.value_or(QString()));
    codexDetail_->setVisible(detail.has_value());
}

QWidget* CodebaseSettingsView::buildConnectionsCard()
{
    auto* card = new MacSettingsCard(QStringLiteral("CONNECTED CODEBASES"), this);
    auto* list = new QWidget(card);
    rows_ = new QVBoxLayout(list);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(12);
    card->content().addWidget(list);
    card->content().addWidget(codebaseDetail(
        QStringLiteral("settings.codebases.local"),
        PlatformWords::local(QStringLiteral("These are kept on this Mac only. Their locations are never sent to Keldra.")), card));
    return card;
}

void CodebaseSettingsView::showConnections()
{
    // The list is rebuilt from nothing on each change. Only its items go; the widget and rows_
    // stay for the next redraw.
    discardLayoutItems(*rows_);
    QWidget* list = rows_->parentWidget();
    // Having no controller and having no folders look the same to the user. The controller is
    // tested first because the store is reached through it.
    if (!controller_ || controller_->store().connections().empty()) {
        rows_->addWidget(codebaseDetail(QStringLiteral("settings.codebases.empty"),
                                        QStringLiteral("None yet. Choose a folder from a plan step, under Codebase."), list));
        return;
    }
    for (const CodebaseConnection& connection : controller_->store().connections()) {
        rows_->addWidget(connectionRow(connection, list));
        // A divider follows every row, the last one included.
        QWidget* divider = PaletteWidgets::divider(&Palette::faintHairline, list);
        divider->setObjectName(QStringLiteral("settings.codebases.divider"));
        rows_->addWidget(divider);
    }
}

QWidget* CodebaseSettingsView::connectionRow(const CodebaseConnection& connection, QWidget* parent)
{
    QHBoxLayout* line = nullptr;
    QVBoxLayout* texts = nullptr;
    QWidget* row = cardRow(parent, line, texts);
    row->setObjectName(QStringLiteral("settings.codebases.row"));
    texts->addWidget(codebaseTitle(QStringLiteral("settings.codebases.name"), connection.displayName, row));
    texts->addWidget(codebaseDetail(QStringLiteral("settings.codebases.path"), codebase_text::shownPath(connection.folderPath), row));
    // The status is kept apart from the connection and looked up by id, which is why a change of
    // statuses alone also redraws the list.
    const CodebaseConnectionStatus status = controller_->store().status(connection.id);
    texts->addWidget(codebaseDetail(QStringLiteral("settings.codebases.status"), statusLine(status, connection.isAuthorized()), row));
    CodebaseDesignController* controller = controller_;
    // Only a folder that is gone or has moved can be located again. One that is no Git checkout,
    // say, gets no such button.
    if (std::holds_alternative<CodebaseConnectionStatus::Missing>(status.value)
        || std::holds_alternative<CodebaseConnectionStatus::Moved>(status.value)) {
        auto* locate = codebaseButton(QStringLiteral("settings.codebases.locate"), QStringLiteral("Locate…"), row);
        // The connection is captured by value: the click comes long after the loop in
        // showConnections(), whose reference into the store may no longer hold.
        connect(locate, &QPushButton::clicked, controller, [controller, connection] {
            detach(controller, [controller, connection](Bound bound) { return bound(controller->locate(connection)); },
                   QStringLiteral("CodebaseSettingsView"));
        });
        line->addWidget(locate, 0, Qt::AlignTop);
    }
    // Offered only while permission stands. It acts at once, without the question that Forget
    // asks, and needs nothing but the id.
    if (connection.isAuthorized()) {
        auto* revoke = codebaseButton(QStringLiteral("settings.codebases.stopUsing"), QStringLiteral("Stop Using"), row);
        connect(revoke, &QPushButton::clicked, this,
                [controller, id = connection.id] { controller->store().revokeAuthorization(id); });
        line->addWidget(revoke, 0, Qt::AlignTop);
    }
    auto* forget = codebaseButton(QStringLiteral("settings.codebases.forget"), QStringLiteral("Forget"), row);
    connect(forget, &QPushButton::clicked, this, [this, connection] { confirmForget(connection); });
    line->addWidget(forget, 0, Qt::AlignTop);
    return row;
}

// Nothing is forgotten until the user confirms; any other way of closing the alert keeps the folder.
void CodebaseSettingsView::confirmForget(const CodebaseConnection& connection)
{
    const QString title = QStringLiteral("Forget this folder?");
    // The question is passed as both title and text because macOS doesn't show the window title of
    // a message box.
    auto* alert = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::NoButton, this);
    alert->setInformativeText(QStringLiteral("Anything using it stops reading it. What was already written stays as it is."));
    alert->setObjectName(QStringLiteral("settings.codebases.confirmForget"));
    // open() returns at once, so the alert can't live on the stack; it deletes itself when closed.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* confirm = alert->addButton(QStringLiteral("Forget"), QMessageBox::DestructiveRole);
    confirm->setAccessibleName(QStringLiteral("Forget"));
    // The reject role makes this the button that Escape presses.
    alert->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole)->setAccessibleName(QStringLiteral("Cancel"));
    // Not null here, since rows with a Forget button exist only with a controller. As receiver and
    // task owner it lets the forgetting run on after the alert has closed.
    CodebaseDesignController* owner = controller_;
    connect(confirm, &QPushButton::clicked, owner, [owner, connection] {
        detach(owner, [owner, connection](Bound bound) { return bound(owner->forget(connection)); },
               QStringLiteral("CodebaseSettingsView"));
    });
    // Blocks only the window it belongs to and starts no event loop of its own, so the answer
    // arrives through the clicked signal above.
    alert->open();
}

} // namespace keldra
