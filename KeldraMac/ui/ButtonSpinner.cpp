/*
 * A timer steps through the spinner's frames, and each frame is painted into a new icon that
 * replaces the button's.
 */
#include "ui/ButtonSpinner.h"

#include "ui/Appearance.h"
#include "ui/ProgressSpinner.h"

#include <QAbstractButton>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace keldra {

// The button is the parent, so the spinner is deleted with it and does not outlive the reference
// it holds.
ButtonSpinner::ButtonSpinner(QAbstractButton& button, int side, PaletteWidgets::Role colour)
    : QObject(&button), button_(button), side_(side), colour_(colour)
{
    timer_.setInterval(ProgressSpinner::stepMilliseconds);
    connect(&timer_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % ProgressSpinner::spokes;
        showFrame();
    });
    connect(&Appearance::shared(), &Appearance::changed, this, [this] {
        if (isRunning())
            showFrame();
    });
}

void ButtonSpinner::setRunning(bool running)
{
    // A repeated start would otherwise throw a turning spinner back to its first frame.
    if (running == isRunning())
        return;
    if (!running) {
        timer_.stop();
        return;
    }
    step_ = 0;
    // The first frame is set at once; the timer's first tick comes a full interval later.
    showFrame();
    timer_.start();
}

// Each frame is drawn for both pixel ratios, as the symbols are.
void ButtonSpinner::showFrame()
{
    QIcon frame;
    for (const qreal ratio : {1.0, 2.0}) {
        // A side of 16 gives pixmaps of 16 and 32 pixels, both painted in the same 16-unit
        // coordinates.
        QPixmap pixmap(QSize(side_, side_) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        ProgressSpinner::paintFrame(painter, QRectF(0, 0, side_, side_), colour_(), step_);
        painter.end();
        frame.addPixmap(pixmap);
    }
    button_.setIcon(frame);
}

} // namespace keldra
