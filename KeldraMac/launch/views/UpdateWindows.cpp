#include "launch/views/UpdateWindows.h"

#include "core/ServerEnvironment.h"
#include "launch/DirectUpdater.h"
#include "platform/FileTypes.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace keldra {

namespace {

// Set on the waiting alert when the updater takes it down, so that its closing is not read as an
// answer: the updater already knows the alert is gone.
constexpr char dismissedByUpdater[] = "keldra-dismissed-by-updater";
// Set on a found update's window that a newer one replaces: the new window carries the showing on
// and gives the answer.
constexpr char replacedByUpdate[] = "keldra-replaced-by-update";

QString versionText(const UpdateItem& item)
{
    return QStringLiteral("Keldra ") + item.displayVersion + QStringLiteral(" (") + item.versionText + u')';
}

QLabel* plainLabel(const QString& objectName, const QString& text, QWidget* parent, bool bold = false)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(text);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

} // namespace

UpdateWindows::UpdateWindows(std::function<QWidget*()> mainWindow) : mainWindow_(std::move(mainWindow)) {}

QDialog* UpdateWindows::shown() const
{
    return shown_;
}

void UpdateWindows::present(QDialog* window)
{
    if (shown_)
        shown_->close();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(window->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    window->setWindowTitle(QStringLiteral("Keldra"));
    shown_ = window;
    window->open();
}

QMessageBox* UpdateWindows::open(const QString& text, const QString& informative)
{
    auto* box = new QMessageBox(mainWindow_ ? mainWindow_() : nullptr);
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    box->setInformativeText(informative);
    return box;
}

// The release notes are the feed's plain text, shown as text whatever they hold.
void UpdateWindows::showUpdateFound(const UpdateItem& item, std::function<void(bool install)> reply)
{
    auto* window = new QDialog(mainWindow_ ? mainWindow_() : nullptr);
    window->setObjectName(QStringLiteral("update-found"));
    auto* layout = new QVBoxLayout(window);
    layout->setSpacing(10);
    layout->addWidget(plainLabel(QStringLiteral("update-found-title"), versionText(item) + QStringLiteral(" is available"),
                                 window, true));
    layout->addWidget(plainLabel(QStringLiteral("update-found-detail"),
                                 QStringLiteral("You have Keldra ") + appShortVersion() + QStringLiteral(" (")
                                     + appBuildNumber() + QStringLiteral("). The update is checked before it is installed."),
                                 window));
    if (!item.releaseNotes.isEmpty()) {
        layout->addWidget(plainLabel(QStringLiteral("update-notes-heading"), QStringLiteral("What's new"), window, true));
        auto* notes = new QPlainTextEdit(window);
        notes->setObjectName(QStringLiteral("update-release-notes"));
        notes->setAccessibleName(QStringLiteral("What's new"));
        notes->setReadOnly(true);
        notes->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        notes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        notes->setPlainText(item.releaseNotes);
        notes->setMinimumSize(420, 160);
        layout->addWidget(notes, 1);
    }
    // Installing restarts the program: it takes a press, never a stray Return. A button box would
    // make its accepting button the default on showing, so the row is laid out here.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* later = new QPushButton(QStringLiteral("Later"), window);
    QPushButton* install = new QPushButton(QStringLiteral("Install and Restart"), window);
    for (QPushButton* button : {later, install}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    QObject::connect(install, &QPushButton::clicked, window, &QDialog::accept);
    QObject::connect(later, &QPushButton::clicked, window, &QDialog::reject);
    layout->addLayout(buttons);
    QObject::connect(window, &QDialog::finished, window, [window, reply = std::move(reply)](int result) {
        if (!window->property(replacedByUpdate).toBool())
            reply(result == QDialog::Accepted);
    });
    if (shown_ && shown_->objectName() == window->objectName())
        shown_->setProperty(replacedByUpdate, true);
    present(window);
}

void UpdateWindows::showUpToDate()
{
    QMessageBox* box = open(QStringLiteral("You're up to date"),
                            QStringLiteral("Keldra ") + appShortVersion() + QStringLiteral(" (") + appBuildNumber()
                                + QStringLiteral(") is the newest version."));
    box->addButton(QMessageBox::Ok);
    present(box);
}

void UpdateWindows::showUpdateError(const UpdateError& error)
{
    QMessageBox* box = open(QStringLiteral("Keldra couldn't update"), error.localizedDescription());
    box->setIcon(QMessageBox::Warning);
    box->addButton(QMessageBox::Ok);
    present(box);
}

void UpdateWindows::showDownloadStarted(const UpdateItem& item, std::function<void()> cancel)
{
    auto* window = new QDialog(mainWindow_ ? mainWindow_() : nullptr);
    window->setObjectName(QStringLiteral("update-progress"));
    auto* layout = new QVBoxLayout(window);
    layout->setSpacing(10);
    progressText_ = plainLabel(QStringLiteral("update-progress-text"),
                               QStringLiteral("Downloading ") + versionText(item) + QStringLiteral("…"), window, true);
    layout->addWidget(progressText_);
    progressBar_ = new QProgressBar(window);
    progressBar_->setObjectName(QStringLiteral("update-progress-bar"));
    progressBar_->setAccessibleName(QStringLiteral("Update progress"));
    progressBar_->setRange(0, 1000);
    progressBar_->setValue(0);
    progressBar_->setFormat(FileTypes::byteCountText(0) + QStringLiteral(" of ")
                            + FileTypes::byteCountText(item.archiveLength));
    progressBar_->setMinimumWidth(360);
    layout->addWidget(progressBar_);
    auto* buttons = new QDialogButtonBox(window);
    QPushButton* stop = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    stop->setObjectName(QStringLiteral("update-progress-cancel"));
    layout->addWidget(buttons);
    // Cancel, Escape or closing the window all stop the download; once unpacking began they cannot.
    QObject::connect(window, &QDialog::rejected, window, [window, cancel = std::move(cancel)] {
        if (window->property("cancellable").toBool())
            cancel();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::reject);
    window->setProperty("cancellable", true);
    progress_ = window;
    present(window);
}

void UpdateWindows::showDownloadProgress(qint64 received, qint64 total)
{
    if (!progressBar_ || total <= 0)
        return;
    progressBar_->setValue(int(std::clamp<qint64>(received * 1000 / total, 0, 1000)));
    progressBar_->setFormat(FileTypes::byteCountText(received) + QStringLiteral(" of ") + FileTypes::byteCountText(total));
}

void UpdateWindows::showExtracting()
{
    if (!progress_)
        return;
    progress_->setProperty("cancellable", false);
    if (auto* stop = progress_->findChild<QPushButton*>(QStringLiteral("update-progress-cancel")))
        stop->setEnabled(false);
    progressText_->setText(QStringLiteral("Checking and unpacking the update…"));
    progressBar_->setRange(0, 0);
    progressBar_->setTextVisible(false);
}

void UpdateWindows::dismissProgress()
{
    if (!progress_)
        return;
    progress_->setProperty("cancellable", false);
    progress_->close();
}

void UpdateWindows::installWaitingAlert(DirectUpdater& updater)
{
    updater.waitingAlert.show = [this](const QString& message, const QString& informative,
                                       std::function<void(bool cancel)> answered) {
        QMessageBox* box = open(message, informative);
        QPushButton* keep = box->addButton(QStringLiteral("Keep Waiting"), QMessageBox::AcceptRole);
        QPushButton* cancel = box->addButton(QStringLiteral("Cancel Update"), QMessageBox::RejectRole);
        box->setDefaultButton(keep);
        // Escape and closing the window keep waiting: only the button itself gives up the update.
        box->setEscapeButton(keep);
        // Whatever else ends it (the user, or another window taking its place) tells the updater the
        // alert is gone; only "Cancel Update" gives up the install.
        QObject::connect(box, &QMessageBox::finished, box, [box, cancel, answered = std::move(answered)] {
            if (!box->property(dismissedByUpdater).toBool())
                answered(box->clickedButton() == cancel);
        });
        // An alert in the place of an earlier one carries its showing on.
        if (waitingAlert_)
            waitingAlert_->setProperty(dismissedByUpdater, true);
        waitingAlert_ = box;
        present(box);
    };
    // Only the alert itself: a window that has taken its place since is not the updater's to close.
    updater.waitingAlert.dismiss = [this] {
        if (waitingAlert_) {
            waitingAlert_->setProperty(dismissedByUpdater, true);
            waitingAlert_->done(0);
        }
    };
}

} // namespace keldra
