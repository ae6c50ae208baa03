#pragma once

#include <QWidget>

#include <optional>

class QKeyEvent;
class QLabel;
class QPushButton;

namespace keldra {

class ShortcutRecorderModel;

// One slot's settings row: its title, the record capsule and the clear button, and under them the
// refusal. While recording, every key press of the program comes here (the hot keys are suspended),
// and a click anywhere outside the capsule ends the recording. A refusal shakes the capsule.
class ShortcutRecorderRow : public QWidget {
    Q_OBJECT

public:
    explicit ShortcutRecorderRow(ShortcutRecorderModel& model, QWidget* parent = nullptr);
    ~ShortcutRecorderRow() override;

    ShortcutRecorderModel& model() const { return model_; }
    QPushButton* capsule() const { return capsule_; }
    // How far the capsule group stands right of its rest, in points, while a refusal shakes it.
    qreal shakeOffset() const;
    // The virtual key code of a key event: from its X keycode where it has one, else its key.
    static std::optional<quint32> keyCode(const QKeyEvent& event);
    // Ctrl is command, Alt option, Super control.
    static quint32 modifierBits(Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void render();
    void shake();
    void setShakeProgress(qreal progress);

    ShortcutRecorderModel& model_;
    QLabel* title_;
    QWidget* group_;
    QPushButton* capsule_;
    QPushButton* clear_;
    // The warning symbol and the message, shown while there is one.
    QWidget* refusal_;
    QLabel* message_;
    bool filtering_ = false;
};

} // namespace keldra
