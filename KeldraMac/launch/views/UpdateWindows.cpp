#include "launch/views/UpdateWindows.h"

#include "core/ServerEnvironment.h"
#include "launch/DirectUpdater.h"

#include <QMessageBox>
#include <QPushButton>

namespace keldra {

UpdateWindows::UpdateWindows(std::function<QWidget*()> mainWindow) : mainWindow_(std::move(mainWindow)) {}

QMessageBox* UpdateWindows::open(const QString& text, const QString& informative)
{
    if (shown_)
        shown_->close();
    auto* box = new QMessageBox(mainWindow_ ? mainWindow_() : nullptr);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(box->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    box->setWindowTitle(QStringLiteral("Keldra"));
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    box->setInformativeText(informative);
    shown_ = box;
    return box;
}

void UpdateWindows::showUpdateFound(const UpdateItem& item, std::function<void(bool install)> reply)
{
    QMessageBox* box = open(QStringLiteral("Keldra ") + item.displayVersion + QStringLiteral(" (") + item.versionText
                                + QStringLiteral(") is available"),
                            QStringLiteral("You have Keldra ") + appShortVersion() + QStringLiteral(" (")
                                + appBuildNumber() + QStringLiteral("). The update is checked before it is installed."));
    QPushButton* install = box->addButton(QStringLiteral("Install and Restart"), QMessageBox::AcceptRole);
    box->addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
    box->setDefaultButton(install);
    QObject::connect(box, &QMessageBox::finished, box, [box, install, reply = std::move(reply)] {
        reply(box->clickedButton() == install);
    });
    box->open();
}

void UpdateWindows::showUpToDate()
{
    QMessageBox* box = open(QStringLiteral("You're up to date"),
                            QStringLiteral("Keldra ") + appShortVersion() + QStringLiteral(" (") + appBuildNumber()
                                + QStringLiteral(") is the newest version."));
    box->addButton(QMessageBox::Ok);
    box->open();
}

void UpdateWindows::showUpdateError(const UpdateError& error)
{
    QMessageBox* box = open(QStringLiteral("Keldra couldn't update"), error.localizedDescription());
    box->setIcon(QMessageBox::Warning);
    box->addButton(QMessageBox::Ok);
    box->open();
}

void UpdateWindows::installWaitingAlert(DirectUpdater& updater)
{
    updater.waitingAlert.show = [this](const QString& message, const QString& informative,
                                       std::function<void(bool cancel)> answered) {
        QMessageBox* box = open(message, informative);
        QPushButton* keep = box->addButton(QStringLiteral("Keep Waiting"), QMessageBox::AcceptRole);
        QPushButton* cancel = box->addButton(QStringLiteral("Cancel Update"), QMessageBox::RejectRole);
        box->setDefaultButton(keep);
        QObject::connect(box, &QMessageBox::finished, box, [box, cancel, answered = std::move(answered)] {
            // A dismissal by the program has no clicked button and answers nothing.
            if (box->clickedButton())
                answered(box->clickedButton() == cancel);
        });
        box->open();
    };
    updater.waitingAlert.dismiss = [this] {
        if (shown_)
            shown_->done(0);
    };
}

} // namespace keldra
