#pragma once

#include "email/EmailDocument.h"

#include <QImage>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <functional>

namespace keldra {

// One picture of an email body: the image scaled to fit once it has loaded, a sized placeholder
// while it loads, its alternative text when it cannot be shown. Loads while it is shown, through
// the picture loader and the shared picture cache; a picture seen before shows at once.
class EmailPictureView : public QWidget {
    Q_OBJECT

public:
    struct Phase {
        enum class Case { loaded, loading, failed };

        Case kase = Case::loading;
        QImage image;
        QSizeF size; // the decoded image's own size in points

        static Phase loading() { return {}; }
        static Phase failed() { return {Case::failed, {}, {}}; }
        static Phase loaded(QImage image, QSizeF size) { return {Case::loaded, std::move(image), size}; }

        // The images themselves are not compared.
        bool operator==(const Phase& other) const
        {
            return kase == other.kase && (kase != Case::loaded || size == other.size);
        }
    };

    explicit EmailPictureView(EmailPicture picture, std::function<void()> onTap = {}, QWidget* parent = nullptr);
    ~EmailPictureView() override;

    const EmailPicture& picture() const { return picture_; }
    // A picture already shown keeps its image; otherwise the new address is fetched.
    void setPicture(EmailPicture picture);
    const Phase& phase() const { return phase_; }
    // A loaded picture that is a link and has a press action.
    bool isPressable() const;
    // Where the image, placeholder or text is drawn, for the view's current width.
    QRectF contentRect() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void phaseChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QSizeF contentSize(qreal available) const;
    QSizeF captionSize(qreal available) const;
    void startLoading();
    void stopLoading();
    void finishLoading(QImage image);
    void setPhase(Phase phase);
    void refreshPresentation();

    EmailPicture picture_;
    std::function<void()> onTap_;
    Phase phase_;
    QPointer<QObject> loading_; // alive while a load runs; destroying it cancels the load
    bool pressed_ = false;
};

} // namespace keldra
