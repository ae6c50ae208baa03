#pragma once

#include "api/models/EmailHeaderEdits.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <memory>

class QPushButton;

namespace keldra {

class APIClient;
class Defaults;
class MacEmailHeadersView;
class MacMarkdownToolbar;
class MacTabSession;
struct AssetDetailResponse;

// The document screen of a tab, with its formatting row above the document and, for an email
// draft, the card of its headers, read-only until the Edit button switches the tab to editing.
class MacDocumentDetailView : public QWidget {
    Q_OBJECT

public:
    // Points.
    static constexpr double minMainWidth = 320;
    static constexpr double chatHandleWidth = 7;

    MacDocumentDetailView(Defaults& defaults, QString assetId, QString tabId,
                          std::shared_ptr<MacTabSession> session, bool isActive, QWidget* parent = nullptr,
                          std::shared_ptr<APIClient> client = nullptr);

    const QString& assetId() const { return assetId_; }
    const QString& tabId() const { return tabId_; }
    const std::shared_ptr<MacTabSession>& session() const { return session_; }
    bool isActive() const { return isActive_; }
    MacMarkdownToolbar* toolbar() const { return toolbar_; }
    // None until an email draft has loaded.
    MacEmailHeadersView* emailHeaders() const { return emailHeaders_; }
    bool isEditing() const;
    void setEditing(bool editing);

    bool chatPaneOpen() const;
    void setChatPaneOpen(bool open);
    // Points.
    double savedChatWidth() const;
    void setSavedChatWidth(double width);
    bool blockPreviewAllTypes() const;
    void setBlockPreviewAllTypes(bool all);

private:
    QCoro::Task<void> load();
    void showAsset(const AssetDetailResponse& asset);
    // The header save: true when the backend accepted the edits.
    QCoro::Task<bool> saveHeaders(EmailHeaderEdits edits);

    Defaults& defaults_;
    QString assetId_;
    QString tabId_;
    std::shared_ptr<MacTabSession> session_;
    bool isActive_;
    MacMarkdownToolbar* toolbar_;
    std::shared_ptr<APIClient> client_;
    QPushButton* editToggle_ = nullptr;
    MacEmailHeadersView* emailHeaders_ = nullptr;
    // The editing state without a tab session.
    bool editing_ = false;
};

} // namespace keldra
