#pragma once

#include "auth/Account.h"

#include <QCoroTask>
#include <QImage>
#include <QObject>
#include <QPixmap>

#include <map>
#include <set>

namespace keldra {

// The account pictures downloaded for the account menu, kept for the rest of the run. Only https
// addresses are fetched, the reply's status is not looked at, and a picture larger than
// AccountPicture::maximumBytes is dropped. Failures leave no trace: the picture is simply absent and is
// tried again on the next load. Main thread only.
class AccountFaces : public QObject {
    Q_OBJECT

public:
    static constexpr int menuImageSize = 22;

    static AccountFaces& shared();

    const std::map<QString, QImage>& pictures() const { return pictures_; }
    const std::set<QString>& loading() const { return loading_; }

    // Downloads the account's picture unless it is loaded, loading, absent or not a web address.
    QCoro::Task<void> load(Account account);
    // The account's picture cropped to a circle, or its initials on an accent-tinted circle.
    QPixmap menuImage(const Account& account, qreal devicePixelRatio = 1.0) const;

    // Tests serve their pictures over plain http on 127.0.0.1.

signals:
    void picturesChanged();
    void loadingChanged();

private:
    using QObject::QObject;

    QCoro::Task<QByteArray> download(QUrl url);
    void setLoading(const QString& address, bool loading);

    std::map<QString, QImage> pictures_;
    std::set<QString> loading_;
};

} // namespace keldra
