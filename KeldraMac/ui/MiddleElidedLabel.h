#pragma once

#include <QLabel>

namespace keldra {

// One line of plain text that gives up its middle when space runs short, so that both ends stay;
// the tooltip and the accessible name keep the whole text.
class MiddleElidedLabel : public QLabel {
public:
    explicit MiddleElidedLabel(QString text, QWidget* parent = nullptr);

    const QString& fullText() const { return full_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fit();

    QString full_;
};

} // namespace keldra
