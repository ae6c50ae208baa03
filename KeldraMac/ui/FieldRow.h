#pragma once

#include <QString>
#include <QWidget>

class QEvent;
class QLabel;
class QResizeEvent;

namespace keldra {

// A labelled row of a form: the label in a 112-point column on the left, the content filling the
// rest, both on the first text line. Read by assistive tools as one element holding both.
class FieldRow : public QWidget {
    Q_OBJECT

public:
    FieldRow(const QString& label, QWidget* value, QWidget* parent = nullptr);

    QLabel* labelView() const { return label_; }
    QWidget* value() const { return value_; }

    static constexpr int labelWidth = 112;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Moves the label down to the content's first line of text.
    void alignLabel();

    QLabel* label_;
    QWidget* value_;
};

} // namespace keldra
