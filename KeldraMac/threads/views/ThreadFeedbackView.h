#pragma once

#include <QWidget>

#include <functional>

class QAbstractButton;
class QPlainTextEdit;
class QStackedWidget;

namespace keldra {

// The action sheet's "Feedback" page: the user describes what looks wrong with a Thread and flags
// it; the page then thanks them until "Done" closes it. It only collects the text: onSend records
// it, trimmed and never empty.
class ThreadFeedbackView : public QWidget {
    Q_OBJECT

public:
    ThreadFeedbackView(std::function<void(const QString&)> onSend, std::function<void()> dismiss,
                       QWidget* parent = nullptr);

    bool isSent() const { return sent_; }
    // Whether the typed text, trimmed, holds anything to flag.
    static bool canSend(const QString& text);
    // The action of the Flag button.
    void send();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeForm();
    QWidget* makeThanks();
    void fitFieldHeight();

    std::function<void(const QString&)> onSend_;
    std::function<void()> dismiss_;
    bool sent_ = false;
    QStackedWidget* pages_ = nullptr;
    QPlainTextEdit* field_ = nullptr;
    QAbstractButton* flag_ = nullptr;
};

} // namespace keldra
