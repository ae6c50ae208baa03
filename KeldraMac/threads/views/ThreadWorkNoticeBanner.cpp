/*
 * Shows the outcome of a link or unlink as a tinted row with symbol, text and a dismiss button.
 * setNotice shows or hides the row and stores isError_, which paintEvent later reads to choose the
 * wash. Dismissing merely calls the owner's callback; the row stays until setNotice is called
 * without a notice.
 */
#include "threads/views/ThreadWorkNoticeBanner.h"

#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace keldra {

namespace {

constexpr int noticePadding = 12;
constexpr int noticeRadius = 16;
constexpr double successWashOpacity = 0.06;

} // namespace

ThreadWorkNoticeBanner::ThreadWorkNoticeBanner(std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent), onDismiss_(std::move(onDismiss))
{
    setObjectName(QStringLiteral("thread-work-notice"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(noticePadding, noticePadding, noticePadding, noticePadding);
    row->setSpacing(8);
    symbol_ = new QLabel(this);
    row->addWidget(symbol_, 0, Qt::AlignVCenter);
    text_ = Labels::plainText(QStringLiteral("thread-work-notice-text"), Fonts::system(13), this);
    text_->setWordWrap(true);
    PaletteWidgets::followTextColour(*text_, Palette::bodyInk);
    row->addWidget(text_, 1, Qt::AlignVCenter);
    auto* dismiss = new QToolButton(this);
    dismiss->setObjectName(QStringLiteral("thread-work-notice-dismiss"));
    dismiss->setAutoRaise(true);
    dismiss->setIcon(Symbols::icon(QStringLiteral("xmark"), 10, Palette::faintInk()));
    dismiss->setToolTip(QStringLiteral("Dismiss"));
    dismiss->setAccessibleName(QStringLiteral("Dismiss"));
    // The callback may be empty, and calling an empty std::function would throw.
    connect(dismiss, &QToolButton::clicked, this, [this] {
        if (onDismiss_)
            onDismiss_();
    });
    row->addWidget(dismiss, 0, Qt::AlignVCenter);
    // Stays out of the layout until the first notice arrives.
    setVisible(false);
}

void ThreadWorkNoticeBanner::setNotice(const std::optional<WorkNotice>& notice)
{
    setVisible(notice.has_value());
    // The last text, symbol and isError_ stay in place while hidden; the next notice overwrites
    // all three.
    if (!notice)
        return;
    isError_ = notice->isError;
    text_->setText(notice->text);
    const QString name = isError_ ? QStringLiteral("exclamationmark.triangle") : QStringLiteral("link");
    const QColor tint = isError_ ? Palette::accent() : Palette::teal();
    // The tint is drawn into the pixmap, so a switch between error and success needs a new one.
    symbol_->setPixmap(Symbols::pixmap(name, 12, tint, devicePixelRatioF()));
    // Qt does not know that the background depends on isError_, so the repaint is asked for here.
    update();
}

void ThreadWorkNoticeBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), noticeRadius, noticeRadius);
    QColor fill = Palette::teal();
    fill.setAlphaF(successWashOpacity);
    // Errors get the palette's orange tint as it is; the lowered alpha applies to the teal fill
    // alone.
    painter.fillPath(shape, isError_ ? Palette::orangeTint() : fill);
}

} // namespace keldra
