#pragma once

#include <QObject>
#include <QPointer>

class QMessageBox;
class QWidget;

namespace keldra {

class DocumentGmailDrafts;
struct GmailDraftPrompt;

// What a refused Gmail save asks of the user, over the document screen: the account choice, the
// alert of each prompt with its answers, and the note that a long email was copied instead.
class DocumentGmailPrompts : public QObject {
    Q_OBJECT

public:
    DocumentGmailPrompts(DocumentGmailDrafts& drafts, QWidget& screen);

    // The dialog on screen, if any.
    QMessageBox* shown() const { return shown_; }

private:
    void showPrompt();
    void showCopiedNotice();
    QMessageBox* present(const QString& name, const QString& title, const QString& message);
    void showAccounts(const GmailDraftPrompt& prompt);
    void showAlert(const GmailDraftPrompt& prompt);

    DocumentGmailDrafts& drafts_;
    QWidget& screen_;
    QPointer<QMessageBox> shown_;
};

} // namespace keldra
