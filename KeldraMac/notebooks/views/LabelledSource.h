#pragma once

#include <QWidget>

class QLabel;

namespace keldra {

// A formula or output text as it was written: a small label above the text in the monospaced
// face on a rounded source-coloured box.
class LabelledSource : public QWidget {
    Q_OBJECT

public:
    LabelledSource(const QString& label, const QString& text, QWidget* parent = nullptr);

    QLabel* label() const { return label_; }
    QLabel* text() const { return text_; }

private:
    QLabel* label_ = nullptr;
    QLabel* text_ = nullptr;
};

} // namespace keldra
