#include "launch/views/StuckServiceAlert.h"

#include "core/PlatformWords.h"

#include <QCoroFuture>
#include <QMessageBox>
#include <QPromise>
#include <QPushButton>

#include <memory>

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

// The answer is taken while the box still exists: a click inside the event loop deletes the box
// before a queued wake-up on it would run, and the quit would wait for ever.
QCoro::Task<DirectQuitCoordinator::StuckServiceChoice> StuckServiceAlert::ask(QWidget* parent)
{
    using Choice = DirectQuitCoordinator::StuckServiceChoice;
    auto answer = std::make_shared<QPromise<Choice>>();
    answer->start();
    const auto settle = [answer](Choice choice) {
        if (answer->future().isFinished())
            return;
        answer->addResult(choice);
        answer->finish();
    };
    QMessageBox* box = make(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Only "End Its Work and Quit" goes on quitting; a closed alert keeps the program open.
    QObject::connect(box, &QMessageBox::finished, box, [box, settle] {
        QAbstractButton* clicked = box->clickedButton();
        settle(clicked && box->buttonRole(clicked) == QMessageBox::DestructiveRole ? Choice::endOwnedProcesses
                                                                                     : Choice::cancelQuit);
    });
    QObject::connect(box, &QObject::destroyed, [settle] { settle(Choice::cancelQuit); });
    box->open();
    co_return co_await answer->future();
}

} // namespace keldra
