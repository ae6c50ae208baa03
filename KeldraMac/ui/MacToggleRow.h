#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>

class QLabel;

namespace keldra {

// A switch drawn as a rounded track with a knob, in the accent colour when on.
class MacSwitch : public QAbstractButton {
    Q_OBJECT

public:
    explicit MacSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {34, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A settings line: a title in the serif face with an optional caption under it, and a switch on
// the trailing side. `toggled` reports the user's flips only; setOn shows the model's value.
class MacToggleRow : public QWidget {
    Q_OBJECT

public:
    MacToggleRow(QString title, QString caption, QWidget* parent = nullptr);

    void setOn(bool on);
    bool isOn() const;
    MacSwitch& toggle() const { return *switch_; }
    // In place of the serif title.
    void setTitleFont(const QFont& font);

signals:
    void toggled(bool on);

private:
    MacSwitch* switch_;
    QLabel* title_;
};

} // namespace keldra
