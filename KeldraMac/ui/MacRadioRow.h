#pragma once

#include <QAbstractButton>

#include <functional>

class QLabel;

namespace keldra {

// One option of a list of exclusive options: an indicator, a title and a subtitle. The caller
// keeps the selection and passes it in; a click only runs the action.
class MacRadioRow : public QAbstractButton {
    Q_OBJECT

public:
    MacRadioRow(QString title, QString subtitle, bool isSelected, std::function<void()> action,
                QWidget* parent = nullptr);

    QString title() const;
    QString subtitle() const;
    bool isSelected() const { return isSelected_; }
    void setSelected(bool isSelected);

    // The indicator's square, in the row's coordinates.
    QRect indicatorRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The row shows the caller's selection: a click only runs the action.
    void nextCheckState() override {}

private:
    QLabel* title_;
    QLabel* subtitle_;
    bool isSelected_;
};

} // namespace keldra
