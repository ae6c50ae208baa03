#include "launch/views/StuckServiceAlert.h"

#include "core/PlatformWords.h"

#include <QCoroSignal>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace keldra {

QMessageBox* StuckServiceAlert::make(QWidget* parent)
{
    auto* box = new QMessageBox(parent);
    box->setObjectName(QStringLiteral("stuck-service-alert"));
    box->setIcon(QMessageBox::Warning);
    box->setWindowModality(Qt::ApplicationModal);
    box->setText(QStringLiteral("Codebase access didn't stop"));
    box->setInformativeText(PlatformWords::local(QStringLiteral(
        "Keldra asked its codebase tool to stop and it hasn't finished. You can keep Keldra open, or quit now and "
        "end the work it started on this Mac. Nothing else on your Mac is touched.")));
    QPushButton* keep = box->addButton(QStringLiteral("Keep Keldra Open"), QMessageBox::RejectRole);
    QPushButton* end = box->addButton(QStringLiteral("End Its Work and Quit"), QMessageBox::DestructiveRole);
    keep->setAccessibleName(keep->text());
    end->setAccessibleName(end->text());
    box->setDefaultButton(keep);
    box->setEscapeButton(keep);
    box->setAccessibleName(box->text());
    return box;
}

QCoro::Task<DirectQuitCoordinator::StuckServiceChoice> StuckServiceAlert::ask(QWidget* parent)
{
    QPointer<QMessageBox> box = make(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    co_await qCoro(box.data(), &QMessageBox::finished);
    // Only "End Its Work and Quit" goes on quitting; a closed alert keeps the program open.
    const bool endWork = box && box->clickedButton() && box->buttonRole(box->clickedButton()) == QMessageBox::DestructiveRole;
    co_return endWork ? DirectQuitCoordinator::StuckServiceChoice::endOwnedProcesses
                      : DirectQuitCoordinator::StuckServiceChoice::cancelQuit;
}

} // namespace keldra
