#pragma once

#include <QAbstractButton>

namespace keldra {

// A button with no chrome of its own: it shows a content widget and takes clicks on its whole
// rectangle. Its content dims while it is pressed or disabled.
class PlainButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit PlainButton(QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    // Takes ownership and replaces the previous content.
    void setContent(QWidget* content);
    // Room around the content that still belongs to the button.
    void setPadding(const QMargins& padding);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateDimming();

    QWidget* content_ = nullptr;
};

} // namespace keldra
