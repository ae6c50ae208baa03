#pragma once

#include <QLabel>

namespace keldra {

// Plain text that asks for the width of its text on one line and wraps only when a layout gives it
// less, so that what follows it in a row sits right after its words.
class FittingLabel : public QLabel {
public:
    explicit FittingLabel(const QString& objectName, const QFont& font, QWidget* parent = nullptr);

    QSize sizeHint() const override;
};

} // namespace keldra
