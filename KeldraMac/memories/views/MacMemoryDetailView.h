#pragma once

#include <QString>
#include <QWidget>

#include <memory>

namespace keldra {

class Defaults;
class MacTabSession;

// The memory screen of a tab.
class MacMemoryDetailView : public QWidget {
    Q_OBJECT

public:
    MacMemoryDetailView(Defaults& defaults, QString memoryId, QString tabId,
                        std::shared_ptr<MacTabSession> session, bool isActive, QWidget* parent = nullptr);

    const QString& memoryId() const { return memoryId_; }
    const QString& tabId() const { return tabId_; }
    const std::shared_ptr<MacTabSession>& session() const { return session_; }
    bool isActive() const { return isActive_; }

    QString selectedChatModelId() const;
    void setSelectedChatModelId(const QString& modelId);
    bool sidebarOpen() const;
    void setSidebarOpen(bool open);
    bool isAskAIMinimized() const;
    void setIsAskAIMinimized(bool minimized);

private:
    Defaults& defaults_;
    QString memoryId_;
    QString tabId_;
    std::shared_ptr<MacTabSession> session_;
    bool isActive_;
};

} // namespace keldra
