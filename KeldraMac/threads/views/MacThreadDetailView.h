#pragma once

#include <QString>
#include <QWidget>

#include <memory>

namespace keldra {

class Defaults;
class MacTabSession;

// The thread screen of a tab.
class MacThreadDetailView : public QWidget {
    Q_OBJECT

public:
    MacThreadDetailView(Defaults& defaults, QString threadId, QString tabId,
                        std::shared_ptr<MacTabSession> session, QWidget* parent = nullptr);

    const QString& threadId() const { return threadId_; }
    const QString& tabId() const { return tabId_; }
    const std::shared_ptr<MacTabSession>& session() const { return session_; }

    bool sidebarOpen() const;
    void setSidebarOpen(bool open);

private:
    Defaults& defaults_;
    QString threadId_;
    QString tabId_;
    std::shared_ptr<MacTabSession> session_;
};

} // namespace keldra
