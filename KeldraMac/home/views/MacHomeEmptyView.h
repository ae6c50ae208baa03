#pragma once

#include "app/MacViewEnvironment.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

class QLabel;

namespace keldra {

class ChatVoiceInputViewModel;
class HomeViewModel;
class MacComposeAttachmentsViewModel;

// Home with nothing to lead with: three capture cards (a recording, an import, a connected app), a
// welcome for someone who has never used the program, and the chat bar, whose question opens a new
// chat in the active tab.
class MacHomeEmptyView : public QWidget {
    Q_OBJECT

public:
    explicit MacHomeEmptyView(const MacViewEnvironment& env, QWidget* parent = nullptr);
    ~MacHomeEmptyView() override;

    // The trimmed draft opens a new chat in the active tab; a draft of white space does nothing.
    void send();
    QString composeDraft() const { return composeDraft_; }
    void setComposeDraft(QString draft);
    bool isWelcomeShown() const;
    HomeViewModel& viewModel() { return *viewModel_; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildContent();
    QWidget* makeWelcome();
    QWidget* makeCards();
    QWidget* makeChatBar();
    QCoro::Task<void> loadHome();

    MacViewEnvironment env_;
    HomeViewModel* viewModel_;
    MacComposeAttachmentsViewModel* attachments_;
    ChatVoiceInputViewModel* voice_;
    QString composeDraft_;
    bool isComposeFocused_ = false;
    QWidget* page_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* welcome_ = nullptr;
};

} // namespace keldra
