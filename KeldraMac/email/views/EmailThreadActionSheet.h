#pragma once

#include "email/EmailDetailViewModel.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <vector>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace keldra {

// The sheet that keeps the opened email with a Thread: the Thread to add it to (searched in the
// local Threads) or the new Thread's title, why the email matters, then how far the backend has
// got in reading it, with a button that opens the Thread. Everything but the search is the model's.
class EmailThreadActionSheet : public QDialog {
    Q_OBJECT

public:
    EmailThreadActionSheet(EmailDetailViewModel& model, std::function<void(const QString& threadId)> onOpenThread,
                           QWidget* parent = nullptr);

    static QString statusText(EmailOperationProgress progress, const std::optional<EmailOperationFailure>& failure);

    const std::vector<EmailThreadChoice>& choices() const { return choices_; }
    void setThreadQuery(const QString& query);

private:
    void render();
    void renderForm(QVBoxLayout& form);
    void renderSaved(QVBoxLayout& form);
    void renderChoices();
    void updateButtons();

    EmailDetailViewModel& model_;
    std::function<void(const QString&)> onOpenThread_;
    QString threadQuery_;
    std::vector<EmailThreadChoice> choices_;
    QWidget* content_ = nullptr;
    QVBoxLayout* frame_;
    QWidget* choicesHolder_ = nullptr;
    QPushButton* cancel_;
    QPushButton* confirm_;
    QScrollArea* scroll_;
    EmailThreadActionState::State shownState_ = EmailThreadActionState::State::editing;
};

} // namespace keldra
