#pragma once

#include <QIcon>
#include <QIconEngine>

#include <functional>
#include <memory>

namespace keldra {

// An icon whose pictures are made the first time something draws it or asks for its pictures or
// sizes, rather than as it is made: a widget takes such an icon while the first window is built
// and may never show it. Copies of the icon share the one making; it is never made twice.
class DeferredIconEngine final : public QIconEngine {
public:
    static QIcon icon(std::function<QIcon()> make);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    // What is made is never empty, so the answer needs no making.
    bool isNull() override { return false; }

private:
    struct Making {
        std::function<QIcon()> make;
        QIcon made;
    };

    explicit DeferredIconEngine(std::shared_ptr<Making> making) : making_(std::move(making)) {}
    const QIcon& made() const;

    std::shared_ptr<Making> making_;
};

} // namespace keldra
