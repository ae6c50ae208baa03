#pragma once

#include <QWidget>

namespace keldra {

// A small capsule naming the server an account belongs to, shown for every server but production.
class ServerBadge : public QWidget {
    Q_OBJECT

public:
    explicit ServerBadge(QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static QFont font();

    QString text_;
};

} // namespace keldra
