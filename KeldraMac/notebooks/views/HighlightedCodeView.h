#pragma once

#include "notebooks/views/RoundedPanel.h"

class QTextEdit;

namespace keldra {

// Read-only code in the monospaced face, coloured for the appearance and coloured again when it
// changes, on a rounded source-coloured box with 12 points of padding. Lines never wrap: a long
// line scrolls sideways, and the box is as tall as the code.
class HighlightedCodeView : public RoundedPanel {
    Q_OBJECT

public:
    HighlightedCodeView(QString code, QString language, qreal pointSize, QWidget* parent = nullptr);

    QTextEdit* text() const { return text_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void write();
    void fitHeight();

    QString code_;
    QString language_;
    QTextEdit* text_ = nullptr;
};

} // namespace keldra
