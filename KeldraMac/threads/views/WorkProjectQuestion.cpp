/*
 * Puts up a non-modal-code folder question: the coroutine suspends while the dialog is open,
 * resumes when it finishes and returns the first selected folder, or nothing.
 */
#include "threads/views/WorkProjectQuestion.h"

#include "services/MacWorkLinks.h"

#include <QCoroSignal>
#include <QFileDialog>
#include <QPointer>

namespace keldra {

QCoro::Task<std::optional<QString>> askForWorkProject(QString guess, QString item)
{
    // Not the platform's own dialog: its settings and words are the same everywhere, and tests can
    // answer it.
    auto* dialog = new QFileDialog(nullptr, MacWorkLinks::projectQuestionMessage(item), guess);
    dialog->setObjectName(QStringLiteral("work-project-question"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Choose Project"));
    dialog->setAccessibleName(MacWorkLinks::projectQuestionMessage(item));
    // The dialog has no parent and can be destroyed while the coroutine is suspended, so every use
    // after the wait checks this guarded pointer first.
    const QPointer<QFileDialog> held(dialog);
    dialog->open();
    const int answer = co_await qCoro(dialog, &QDialog::finished);
    std::optional<QString> chosen;
    if (held && answer == QDialog::Accepted && !held->selectedFiles().isEmpty())
        chosen = held->selectedFiles().first();
    // Deletion is deferred because the coroutine may be resumed from within the dialog's own
    // finished signal.
    if (held)
        held->deleteLater();
    co_return chosen;
}

} // namespace keldra
