#pragma once

#include <QImage>
#include <QPushButton>
#include <QStyleOptionButton>

namespace keldra {

// A push button that copies what the style last drew for it while everything it shows (text, icon,
// state, size, colours, font, style sheet) stays the same. Shaping a button's text again at every
// paint costs a row of chips more than the rest of their window's frame.
class KeptPushButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool showsAsKept(const QStyleOptionButton& option, qreal ratio) const;

    QImage kept_;
    QStyleOptionButton keptOption_;
    QFont keptFont_;
    QString keptStyleSheet_;
    const QStyle* keptStyle_ = nullptr;
};

} // namespace keldra
