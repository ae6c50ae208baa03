#pragma once

#include <QString>
#include <QWidget>

namespace keldra {

// The daily digest of one date.
class MacDigestDetailView : public QWidget {
    Q_OBJECT

public:
    MacDigestDetailView(QString date, QString tabId, QWidget* parent = nullptr);

    const QString& date() const { return date_; }
    const QString& tabId() const { return tabId_; }

private:
    QString date_;
    QString tabId_;
};

} // namespace keldra
