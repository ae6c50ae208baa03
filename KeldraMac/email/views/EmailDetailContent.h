#pragma once

#include "api/models/EmailDetail.h"
#include "email/views/EmailBodyView.h"
#include "email/views/EmailThreadActionSheet.h"

#include <QCoroTask>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace keldra {

class APIClient;
class AppDatabase;
class EmailDetailViewModel;
class EmailThreadActionSheet;

// The scrolling content of one opened email: an opening indicator, the unavailable or failure
// page, or the email itself (header, notices about copies and shortened messages, body,
// attachments, actions and the rest of its conversation). Loads when it appears, stops its model
// when it goes, and records every newly loaded email in the recently opened ones.
class EmailDetailContent : public QScrollArea {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> onReconnect;
        std::function<void(const QString& threadId)> onOpenThread;
        std::function<void(const EmailDetail&)> onLoaded;
        std::function<void(double)> onTitleScrolledAway;
    };

    // The model stays the caller's; the client and database may be absent.
    EmailDetailContent(EmailDetailViewModel& model, Actions actions, bool showsOpenInGmail,
                       std::shared_ptr<APIClient> apiClient, std::shared_ptr<AppDatabase> database,
                       QWidget* parent = nullptr);
    ~EmailDetailContent() override;

    // Opens the Gmail address; the desktop's browser unless replaced.
    void setOpenURL(std::function<void(const QUrl&)> openURL);
    EmailBodyView* bodyView() const { return bodyView_; }
    EmailThreadActionSheet* threadActionSheet() const { return sheet_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();
    void restyle();
    EmailBodyView* keptOrNewBody(const EmailDetail& detail);
    QWidget* keptOrNewRow(const EmailConversationMessage& message, QWidget* holder);
    void loadedLayout(const EmailDetail& detail, QVBoxLayout& stack);
    void header(const EmailDetail& detail, QVBoxLayout& stack);
    void notices(const EmailDetail& detail, QVBoxLayout& stack);
    void attachments(const EmailDetail& detail, QVBoxLayout& stack);
    void rebuildActions();
    void rebuildConversation();
    QWidget* conversationState();
    QWidget* loadedConversation();
    QWidget* unavailablePage();
    QWidget* failurePage();
    void noticeLoaded();
    void reportTitleScroll(int offset);
    void run(std::function<QCoro::Task<void>()> work);
    void openThread(const QString& threadId);
    void presentThreadAction();

    EmailDetailViewModel& model_;
    Actions actions_;
    bool showsOpenInGmail_;
    std::shared_ptr<APIClient> apiClient_;
    std::shared_ptr<AppDatabase> database_;
    std::function<void(const QUrl&)> openURL_;
    std::optional<EmailDetail> lastLoaded_;
    // The model was started for the current showing.
    bool started_ = false;
    std::optional<double> titleProgress_;
    QWidget* page_ = nullptr;
    QPointer<EmailBodyView> bodyView_;
    QPointer<QWidget> actionsHolder_;
    QPointer<QWidget> conversationHolder_;
    QPointer<EmailThreadActionSheet> sheet_;
    // Across a new page for another appearance: the body and the conversation's messages, which
    // restyle themselves, so what the reader opened in them stays open.
    QPointer<EmailBodyView> keptBody_;
    std::vector<QPointer<QWidget>> keptRows_;
};

} // namespace keldra
