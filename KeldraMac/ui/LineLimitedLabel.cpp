#include "ui/LineLimitedLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QStringList>
#include <QTextLayout>

namespace keldra {

LineLimitedLabel::LineLimitedLabel(int lineLimit, QWidget* parent)
    : QLabel(parent)
    , lineLimit_(std::max(1, lineLimit))
{
    setTextFormat(Qt::PlainText);
    // The width comes from the layout; a long text must not widen it. The height follows the width.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setWordWrap(true);
}

namespace {

constexpr std::size_t keptLineLimitedHeights = 4;

} // namespace

void LineLimitedLabel::setFullText(const QString& text)
{
    fullText_ = text;
    heightsByWidth_.clear();
    setToolTip(text);
    fit();
}

QString LineLimitedLabel::fitted(const QString& text, const QFont& font, int width, int lines)
{
    if (width <= 0 || lines <= 0)
        return text;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList shown;
    int rest = -1;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (shown.size() == lines - 1) {
            rest = line.textStart();
            break;
        }
        shown << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (rest < 0)
        return text;
    // The last line takes everything left, on one line, cut short where it no longer fits.
    QString tail = text.mid(rest);
    tail.replace(u'\n', u' ');
    shown << QFontMetrics(font).elidedText(tail, Qt::ElideRight, width);
    return shown.join(u'\n');
}

int LineLimitedLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const int frame = 2 * margin();
    const int inner = width - margins.left() - margins.right() - frame;
    // Without room the text still shows no more than its lines, one character wide.
    return textHeight(std::max(inner, 1)) + margins.top() + margins.bottom() + frame;
}

int LineLimitedLabel::textHeight(int innerWidth) const
{
    for (const auto& [width, height] : heightsByWidth_) {
        if (width == innerWidth)
            return height;
    }
    const QString shown = fitted(fullText_, font(), innerWidth, lineLimit_);
    const int height = fontMetrics().boundingRect(QRect(0, 0, innerWidth, QWIDGETSIZE_MAX), Qt::TextWordWrap, shown).height();
    if (heightsByWidth_.size() == keptLineLimitedHeights)
        heightsByWidth_.erase(heightsByWidth_.begin());
    heightsByWidth_.emplace_back(innerWidth, height);
    return height;
}

void LineLimitedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fit();
}

void LineLimitedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        heightsByWidth_.clear();
        fit();
    }
}

void LineLimitedLabel::fit()
{
    const QString shown = fitted(fullText_, font(), contentsRect().width(), lineLimit_);
    if (shown != text())
        setText(shown);
}

} // namespace keldra
