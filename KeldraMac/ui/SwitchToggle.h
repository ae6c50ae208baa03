#pragma once

#include <QAbstractButton>

namespace keldra {

// A labelled on/off switch: the label on the leading side, the switch on the trailing one. Checkable;
// a click anywhere on the row flips it.
class SwitchToggle : public QAbstractButton {
    Q_OBJECT

public:
    explicit SwitchToggle(const QString& label, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace keldra
