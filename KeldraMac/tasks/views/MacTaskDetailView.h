#pragma once

#include <QString>
#include <QWidget>

#include <memory>

namespace keldra {

class MacTabSession;

// The detail screen of a task.
class MacTaskDetailView : public QWidget {
    Q_OBJECT

public:
    MacTaskDetailView(QString taskId, QString tabId, std::shared_ptr<MacTabSession> session, QWidget* parent = nullptr);

    const QString& taskId() const { return taskId_; }
    const QString& tabId() const { return tabId_; }
    const std::shared_ptr<MacTabSession>& session() const { return session_; }

private:
    QString taskId_;
    QString tabId_;
    std::shared_ptr<MacTabSession> session_;
};

} // namespace keldra
