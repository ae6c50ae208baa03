/*
 * Covers its parent with a translucent wash, a dashed frame and a centred message. The constructor
 * builds the widgets hidden, and after that setState drives everything: it picks symbol or
 * progress bar and the title, then starts a fade only when the overlay has to come or go. isShown_
 * holds the state being faded towards, which can differ from Qt's own visibility while a fade
 * runs.
 */
#include "threads/views/ThreadWorkDropOverlay.h"

#include "core/PlatformWords.h"
#include "ui/Fonts.h"
#include "ui/Easing.h"
#include "ui/Fade.h"
#include "ui/Labels.h"
#include "ui/Motion.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/Symbols.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr int frameInset = 16;
constexpr int frameRadius = 16;
constexpr double backgroundOpacity = 0.82;
constexpr int explanationWidth = 360;

} // namespace

ThreadWorkDropOverlay::ThreadWorkDropOverlay(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("thread-work-drop"));
    // The overlay lies over the whole screen, so mouse events must pass through to the widgets
    // beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(8);
    column->addStretch(1);
    symbol_ = new QLabel(this);
    symbol_->setPixmap(Symbols::pixmap(QStringLiteral("link"), 22, Palette::accent(), devicePixelRatioF()));
    column->addWidget(symbol_, 0, Qt::AlignHCenter);
    progress_ = new QProgressBar(this);
    // An empty range turns the bar into a busy indicator, as there is no measure of how far
    // linking is.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedWidth(64);
    column->addWidget(progress_, 0, Qt::AlignHCenter);
    title_ = Labels::plainText(QStringLiteral("thread-work-drop-title"), Fonts::named(QStringLiteral("Charter-Bold"), 17),
                               this);
    PaletteWidgets::followTextColour(*title_, Palette::headingInk);
    column->addWidget(title_, 0, Qt::AlignHCenter);
    auto* explanation = Labels::plainText(QStringLiteral("thread-work-drop-explanation"), Fonts::system(13), this);
    explanation->setText(PlatformWords::local(QStringLiteral("An OpenSpec change folder or a Markdown checklist. Keldra follows its "
                                        "progress; the file stays on your Mac.")));
    explanation->setWordWrap(true);
    explanation->setAlignment(Qt::AlignHCenter);
    explanation->setMaximumWidth(explanationWidth);
    PaletteWidgets::followTextColour(*explanation, Palette::mutedInk);
    column->addWidget(explanation, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // A child not hidden explicitly would appear along with its parent. The setState call after it
    // sets the title and hides the progress bar, then returns early because isShown_ is already
    // false.
    hide();
    setState(false, false);
}

// The words and symbol change on each call, even when the overlay stays up. Going from (true,
// false) to (true, true) swaps the link symbol for the progress bar without starting another fade.
void ThreadWorkDropOverlay::setState(bool isDropTargeted, bool isLinking)
{
    symbol_->setVisible(!isLinking);
    progress_->setVisible(isLinking);
    title_->setText(isLinking ? QStringLiteral("Linking…") : QStringLiteral("Link to this Thread"));
    const bool shows = isDropTargeted || isLinking;
    if (shows == isShown_)
        return;
    isShown_ = shows;
    if (shows) {
        // Coming from hidden, the opacity is first set to zero so that show() does not flash the
        // full overlay. An overlay still fading out is not hidden yet and skips this jump.
        if (isHidden())
            fade::to(this, 0, 0);
        show();
        // Siblings created after the overlay would otherwise be stacked above it.
        raise();
        fade::to(this, 1, motion::quick, {}, Easing::easeInOut());
    } else {
        // A fade cut short by a newer one never runs its end: the overlay hides only once faded out,
        // at once when off screen.
        fade::to(this, 0, isVisible() ? motion::quick : 0, [this] { hide(); }, Easing::easeInOut());
    }
}

void ThreadWorkDropOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor background = Palette::windowBackground();
    background.setAlphaF(backgroundOpacity);
    painter.fillRect(rect(), background);
    // At this width of 2 the pattern of 3.5 and 2.5 gives dashes 7 long with gaps of 5; flat caps
    // add nothing to their ends.
    QPen dashes(Palette::accent(), 2, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    dashes.setMiterLimit(10);
    // Qt measures dashes in line widths.
    dashes.setDashPattern({7.0 / 2, 5.0 / 2});
    painter.setPen(dashes);
    // With the inset of 16 the path runs 17 from each edge, and its stroke covers 16 to 18.
    QPainterPath frame;
    // Inside the frame's bounds: inset by half the line width.
    frame.addRoundedRect(QRectF(rect()).adjusted(frameInset + 1, frameInset + 1, -frameInset - 1, -frameInset - 1),
                         frameRadius, frameRadius);
    painter.drawPath(frame);
}

} // namespace keldra
