#pragma once

#include "notebooks/views/RoundedPanel.h"

namespace keldra {

class MonospacedText;

// Code as it reads: monospaced, coloured for its language in the current appearance, unwrapped on
// a rounded source-coloured box with 12 points of padding and as tall as the code; lines wider
// than the box scroll sideways.
class SourceCodeBox : public RoundedPanel {
    Q_OBJECT

public:
    SourceCodeBox(QString code, QString language, qreal pointSize, QWidget* parent = nullptr);

    MonospacedText* text() const { return text_; }

private:
    MonospacedText* text_ = nullptr;
};

} // namespace keldra
