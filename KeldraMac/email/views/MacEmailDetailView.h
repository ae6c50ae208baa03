#pragma once

#include <QString>
#include <QWidget>

namespace keldra {

// The email screen of a tab.
class MacEmailDetailView : public QWidget {
    Q_OBJECT

public:
    MacEmailDetailView(QString itemId, QString tabId, QWidget* parent = nullptr);

    const QString& itemId() const { return itemId_; }
    const QString& tabId() const { return tabId_; }

private:
    QString itemId_;
    QString tabId_;
};

} // namespace keldra
