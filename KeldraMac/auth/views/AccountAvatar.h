#pragma once

#include "platform/NetworkAccess.h"

#include <QByteArray>
#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace keldra {

// A round picture of an account's user, or the initials on a disc while there is none: no
// picture, a text that is no web address, a load that runs or failed. A picture that is not
// square fills the disc and is cropped to it.
class AccountAvatar : public QWidget {
    Q_OBJECT

public:

    AccountAvatar(int size, QWidget* parent = nullptr);

    // Loads the picture when the text differs from the one shown; none shows the initials.
    void setPicture(const std::optional<QString>& picture);
    void setInitials(const QString& initials);
    const QString& initialsText() const { return initials_; }
    // Painted, not a graphics effect: effects nested in another (a fading or shadowed ancestor)
    // are drawn in the wrong place.
    void setOpacity(qreal opacity);
    qreal opacity() const { return opacity_; }

    bool isLoading() const { return reply_ != nullptr; }
    bool showsPicture() const { return !picture_.isNull(); }
    QFont initialsFont() const;

    QSize sizeHint() const override { return {size_, size_}; }

    // Pictures load only over https; tests serve theirs over plain http on 127.0.0.1.

signals:
    // A load ended, with or without a picture.
    void loadFinished();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void load(const QUrl& url);
    void readChunk();
    void finishLoad();
    void stopLoad();
    QPixmap filled(const QByteArray& bytes) const;

    int size_;
    qreal opacity_ = 1;
    QString initials_;
    std::optional<QString> pictureText_;
    QPixmap picture_;
    QPointer<NetworkReply> reply_;
    QByteArray received_;
};

} // namespace keldra
