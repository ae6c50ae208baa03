#pragma once

#include <QString>
#include <QWidget>

#include <memory>

namespace keldra {

class Defaults;
class MacMarkdownToolbar;
class MacTabSession;

// The document screen of a tab, with its formatting row above the document.
class MacDocumentDetailView : public QWidget {
    Q_OBJECT

public:
    // Points.
    static constexpr double minMainWidth = 320;
    static constexpr double chatHandleWidth = 7;

    MacDocumentDetailView(Defaults& defaults, QString assetId, QString tabId,
                          std::shared_ptr<MacTabSession> session, bool isActive, QWidget* parent = nullptr);

    const QString& assetId() const { return assetId_; }
    const QString& tabId() const { return tabId_; }
    const std::shared_ptr<MacTabSession>& session() const { return session_; }
    bool isActive() const { return isActive_; }
    MacMarkdownToolbar* toolbar() const { return toolbar_; }

    bool chatPaneOpen() const;
    void setChatPaneOpen(bool open);
    // Points.
    double savedChatWidth() const;
    void setSavedChatWidth(double width);
    bool blockPreviewAllTypes() const;
    void setBlockPreviewAllTypes(bool all);

private:
    Defaults& defaults_;
    QString assetId_;
    QString tabId_;
    std::shared_ptr<MacTabSession> session_;
    bool isActive_;
    MacMarkdownToolbar* toolbar_;
};

} // namespace keldra
