/*
 * A click puts the fixed text on the clipboard, switches the button to its copied look and starts
 * a timer that switches it back. Both switches go through setCopied, which asks for a new layout
 * as well as a repaint, because the caption and the size hint follow the same flag. Colours are
 * looked up at each paint, so a change of appearance needs nothing but an update.
 */
#include "ui/AssistantCopyButton.h"

#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>

namespace keldra {

namespace {

constexpr int copySymbolSize = 11;
constexpr int copySymbolSpacing = 4;
// sizeHint adds these margins and paintEvent takes them off again; the two must use the same
// values or the caption no longer fits its room.
const QMargins copyPadding{8, 4, 8, 4};
constexpr int copyResetMilliseconds = 1500;

QFont copyCaptionFont()
{
    return Fonts::system(12, QFont::Medium);
}

} // namespace

AssistantCopyButton::AssistantCopyButton(QString text, QString label, QString title, QWidget* parent)
    : QAbstractButton(parent)
    , text_(std::move(text))
    , label_(std::move(label))
    , title_(std::move(title))
{
    setCursor(Qt::PointingHandCursor);
    setFont(copyCaptionFont());
    // Built from the label and not the caption, so the name stays the same while the caption
    // changes.
    setAccessibleName(QStringLiteral("Copy ") + label_);
    resetTimer_.setSingleShot(true);
    resetTimer_.setInterval(copyResetMilliseconds);
    connect(&resetTimer_, &QTimer::timeout, this, [this] { setCopied(false); });
    connect(this, &QAbstractButton::clicked, this, &AssistantCopyButton::copy);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

QString AssistantCopyButton::caption() const
{
    return copied_ ? QStringLiteral("Copied") : title_;
}

QSize AssistantCopyButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // As wide as the caption it shows: it grows or shrinks when it turns to "Copied" and back.
    const int captionWidth = metrics.horizontalAdvance(caption());
    // With a caption 40 wide and 15 high this gives 8 + 11 + 4 + 40 + 8 = 71 by 4 + 15 + 4 = 23.
    return {copyPadding.left() + copySymbolSize + copySymbolSpacing + captionWidth + copyPadding.right(),
            copyPadding.top() + std::max(copySymbolSize, metrics.height()) + copyPadding.bottom()};
}

void AssistantCopyButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::quietFill());
    painter.drawRoundedRect(QRectF(rect()), 6, 6);

    const QColor colour = copied_ ? Palette::accent() : Palette::mutedInk();
    const QRect inner = rect().marginsRemoved(copyPadding);
    const QPixmap symbol = Symbols::pixmap(copied_ ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"), copySymbolSize,
                                           colour, devicePixelRatioF());
    const QRect symbolRect(inner.left(), inner.center().y() - copySymbolSize / 2, copySymbolSize, copySymbolSize);
    painter.drawPixmap(symbolRect, symbol);
    painter.setPen(colour);
    painter.setFont(font());
    // QRect::right() is the last column inside, hence the + 1. In a button 71 wide the symbol
    // covers 8 to 18 and the inner area ends at 62, so the caption starts at 23 and gets 62 - 18 -
    // 4 = 40.
    const QRect captionRect(symbolRect.right() + 1 + copySymbolSpacing, inner.top(), inner.right() - symbolRect.right() - copySymbolSpacing,
                            inner.height());
    painter.drawText(captionRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, caption());
}

void AssistantCopyButton::hideEvent(QHideEvent* event)
{
    resetTimer_.stop();
    QAbstractButton::hideEvent(event);
}

void AssistantCopyButton::copy()
{
    // A fresh mime object replaces everything the clipboard held, other formats included.
    auto* data = new QMimeData;
    data->setText(text_);
    // The clipboard takes ownership of the mime object.
    QGuiApplication::clipboard()->setMimeData(data);
    setCopied(true);
    // Starting a running timer begins its interval again: a second click after 1 s keeps the
    // copied look until 2.5 s after the first.
    resetTimer_.start();
}

void AssistantCopyButton::setCopied(bool copied)
{
    copied_ = copied;
    // Assistive tools hear the change of the description as the announcement.
    setAccessibleDescription(copied ? QStringLiteral("Copied") : QString());
    // Without this the layout would keep the width of the previous caption.
    updateGeometry();
    update();
}

} // namespace keldra
