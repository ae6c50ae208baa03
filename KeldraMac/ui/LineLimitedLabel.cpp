#include "ui/LineLimitedLabel.h"

#include "ui/Ellipsis.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QStringList>
#include <QTextLayout>

#include <optional>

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

// A screen made again shows mostly the same texts at the same widths (a plan's steps when its row
// syncs, say): what a text comes to in a font at a width is kept for every label of the program, so
// a new label lays out only what no label has laid out before. The logical DPI stands for the
// screen, whose metrics the widget's font takes.
struct LineLimitedMeasureKey {
    QString text;
    QFont font;
    int dpi = 0;
    int width = 0;
    int lines = 0;

    bool operator==(const LineLimitedMeasureKey&) const = default;
};

size_t qHash(const LineLimitedMeasureKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.font, key.dpi, key.width, key.lines);
}

struct LineLimitedMeasure {
    QString shown;
    std::optional<int> height;
};

LineLimitedMeasure& lineLimitedMeasure(const LineLimitedMeasureKey& key)
{
    // A few screens' worth; starting again when full costs one layout per label.
    constexpr qsizetype capacity = 2048;
    static QHash<LineLimitedMeasureKey, LineLimitedMeasure> measures;
    if (const auto found = measures.find(key); found != measures.end())
        return *found;
    if (measures.size() >= capacity)
        measures.clear();
    return *measures.insert(key, {LineLimitedLabel::fitted(key.text, key.font, key.width, key.lines), std::nullopt});
}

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
    // The layout breaks a line only at a Unicode line separator; a line feed must end a drawn line too.
    QString laidOut = text;
    for (QChar& character : laidOut)
        if (Ellipsis::isLineBreak(character))
            character = QChar::LineSeparator;
    QTextLayout layout(laidOut, font);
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
    const QFontMetricsF metrics(font);
    shown << Ellipsis::elided(Ellipsis::oneLine(text.mid(rest)).trimmed(), width,
                              [&metrics](const QString& line) { return metrics.horizontalAdvance(line); });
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
    LineLimitedMeasure& measure = lineLimitedMeasure({fullText_, font(), logicalDpiY(), innerWidth, lineLimit_});
    if (!measure.height)
        measure.height = fontMetrics().boundingRect(QRect(0, 0, innerWidth, QWIDGETSIZE_MAX), Qt::TextWordWrap, measure.shown).height();
    const int height = *measure.height;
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

bool LineLimitedLabel::copiesWhole(QKeyEvent* event) const
{
    return event == QKeySequence::Copy && isCut() && hasSelectedText();
}

bool LineLimitedLabel::event(QEvent* event)
{
    // Copy goes to the label before any window shortcut on the same keys.
    if (event->type() == QEvent::ShortcutOverride && copiesWhole(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QLabel::event(event);
}

void LineLimitedLabel::keyPressEvent(QKeyEvent* event)
{
    if (!copiesWhole(event)) {
        QLabel::keyPressEvent(event);
        return;
    }
    QGuiApplication::clipboard()->setText(fullText_);
    event->accept();
}

void LineLimitedLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // The label has just offered its selection to the middle button; the whole text replaces it.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (isCut() && hasSelectedText() && clipboard->supportsSelection())
        clipboard->setText(fullText_, QClipboard::Selection);
}

void LineLimitedLabel::contextMenuEvent(QContextMenuEvent* event)
{
    if (!isCut() || !(textInteractionFlags() & Qt::TextSelectableByMouse)) {
        QLabel::contextMenuEvent(event);
        return;
    }
    QMenu menu(this);
    QAction* copying = menu.addAction(tr("&Copy"));
    copying->setShortcut(QKeySequence::Copy);
    copying->setEnabled(hasSelectedText());
    connect(copying, &QAction::triggered, this, [this] { QGuiApplication::clipboard()->setText(fullText_); });
    menu.addSeparator();
    QAction* all = menu.addAction(tr("Select All"));
    all->setShortcut(QKeySequence::SelectAll);
    connect(all, &QAction::triggered, this, [this] { setSelection(0, int(text().size())); });
    menu.exec(event->globalPos());
}

void LineLimitedLabel::fit()
{
    const int width = contentsRect().width();
    const QString shown = width > 0 ? lineLimitedMeasure({fullText_, font(), logicalDpiY(), width, lineLimit_}).shown : fullText_;
    if (shown != text())
        setText(shown);
}

} // namespace keldra
