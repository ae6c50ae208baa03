#pragma once

#include "core/Timestamp.h"

#include <QAbstractButton>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class QTimer;

namespace keldra {

// A found or listed object: a round symbol tile, a serif title on one line, up to two lines of
// subtitle and, at the right, how long ago it changed, kept current while it shows. Title and
// subtitle are shown without their Markdown. Painted, so it follows the appearance; clicking it is
// the caller's action.
class SearchRow : public QAbstractButton {
    Q_OBJECT

public:
    using Now = std::function<Timestamp()>;

    SearchRow(QString icon, const QString& title, const QString& subtitle, std::optional<Timestamp> time,
              QWidget* parent = nullptr);

    const QString& icon() const { return icon_; }
    const QString& title() const { return title_; }
    const QString& subtitle() const { return subtitle_; }
    // The time from now shown at the right, in the locale's words; empty without a time.
    QString timeText() const;
    void setNow(Now now) { now_ = std::move(now); }

    // Where each part is drawn at the row's width: the stack's parts share its top edge.
    struct Parts {
        QRect tile;
        QRect title;
        QRect subtitle;  // empty without a subtitle
        QRect time;      // empty without a time
    };
    Parts parts() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QRect textRect(int width) const;
    int subtitleHeight(int width) const;
    void scheduleTick();

    QString icon_;
    QString title_;
    QString subtitle_;
    std::optional<Timestamp> time_;
    Now now_;
    QTimer* tick_ = nullptr;
};

} // namespace keldra
