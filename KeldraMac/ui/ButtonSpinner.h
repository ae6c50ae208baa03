#pragma once

#include "ui/PaletteWidgets.h"

#include <QObject>
#include <QTimer>

class QAbstractButton;

namespace keldra {

// A small turning spinner in a button's icon place while the button's work runs, so that its
// title keeps its place beside it. The owner gives the button its own icon again once it stops.
class ButtonSpinner : public QObject {
    Q_OBJECT

public:
    ButtonSpinner(QAbstractButton& button, int side, PaletteWidgets::Role colour);

    bool isRunning() const { return timer_.isActive(); }
    void setRunning(bool running);

private:
    void showFrame();

    QAbstractButton& button_;
    int side_;
    PaletteWidgets::Role colour_;
    QTimer timer_;
    int step_ = 0;
};

} // namespace keldra
