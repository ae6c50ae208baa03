#pragma once

#include <QObject>

class QAbstractButton;

namespace keldra {

// The press style of the action sheet's rows, tiles and buttons: the button is drawn at 0.6 while
// held down, easing out over 0.1 seconds. A disabled button rests at its own opacity.
class MailPressStyle : public QObject {
    Q_OBJECT

public:
    static constexpr qreal pressedOpacity = 0.6;

    // Attaches the style to the button for its lifetime.
    static void apply(QAbstractButton& button, qreal disabledOpacity = 1.0);

    // The opacity the button settles at in its current state.
    static qreal restingOpacity(bool isEnabled, bool isDown, qreal disabledOpacity);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MailPressStyle(QAbstractButton& button, qreal disabledOpacity);
    void update(int milliseconds);

    QAbstractButton& button_;
    qreal disabledOpacity_;
};

} // namespace keldra
