/*
 * Lays out a row of pill buttons, paints the track and shadows behind them, and reports clicks by
 * index. A click runs pick(), which calls select; the pill changes only when setSelectedIndex() is
 * given the new selection, which sets the checked states and starts the raise. Each pill keeps its
 * own raised value and paints its fill and ink from it, while the bar reads the same value for the
 * shadow. layoutPills() settles compact_ from the current width, and the pills read that flag as
 * they paint, so layout has to follow a change of size or metrics.
 */
#include "ui/MacPillTabBarBase.h"

#include "ui/Appearance.h"
#include "ui/ButtonAccessible.h"
#include "ui/CachedDropShadow.h"
#include "ui/Easing.h"
#include "ui/Fonts.h"
#include "ui/Motion.h"
#include "ui/OwnerCheckedButton.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>

#include <cmath>

namespace keldra {

namespace {

constexpr qreal trackPadding = 4;
constexpr qreal pillSpacing = 4;
constexpr qreal contentSpacing = 6;
constexpr qreal pillSymbolSize = 12;
constexpr qreal labelledPadding = 14;
constexpr qreal compactPadding = 11;

QFont labelFont(const MacPillTabBarBase::Metrics& metrics)
{
    return Fonts::system(metrics.titleSize, QFont::Medium);
}

qreal pillHeight(const MacPillTabBarBase::Metrics& metrics)
{
    return std::max(QFontMetricsF(labelFont(metrics)).height(), pillSymbolSize) + 2 * metrics.verticalPadding;
}

// The selected pill's soft shadow: black at 6 %, blurred over 2 points, 1 point down. The bar draws
// it under the pill, since it reaches past the pill's own rectangle.
const CachedDropShadow::Look& pillShadow()
{
    static const CachedDropShadow::Look look{.kind = QStringLiteral("pill-tab"),
                                             .blurRadius = 2,
                                             .offset = QPointF(0, 1),
                                             .colour = QColor::fromRgbF(0, 0, 0, 0.06f),
                                             .outline = [](QPainter& painter, const QRectF& rect) {
                                                 painter.setRenderHint(QPainter::Antialiasing);
                                                 painter.setPen(Qt::NoPen);
                                                 painter.setBrush(Qt::black);
                                                 painter.drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
                                             }};
    return look;
}

// The capsule a pill fills within its rectangle.
QRect pillCapsule(const QRect& rect)
{
    // Leaves the bottom row of the rectangle unfilled, so 30 high becomes 29 and the shadow can
    // show there. The pill's fill and the bar's shadow both go through here; a different shape in
    // either would pull them apart.
    return rect.adjusted(0, 0, 0, -1);
}

// One pill: the symbol and, unless compact, the text; raised and tinted when selected.
class PillButton : public QAbstractButton {
public:
    PillButton(MacPillTabBarBase::Pill pill, std::function<bool()> isCompact, QWidget* parent)
        : QAbstractButton(parent)
        , pill_(std::move(pill))
        , isCompact_(std::move(isCompact))
    {
        setCheckable(true);
        setAccessibleName(pill_.label);
        setCursor(Qt::PointingHandCursor);
    }

    // A pill without a symbol keeps its text even when compact, since it would otherwise be blank.
    bool showsLabel(bool compact) const { return !compact || !pill_.icon; }

    // How far the pill shows raised, 1 when selected; between the two while the selection moves.
    qreal raised() const { return raised_; }
    void setRaised(qreal raised)
    {
        raised_ = raised;
        update();
        // The bar draws the pill's shadow.
        parentWidget()->update();
    }

    // With a symbol and a text 40 wide, the labelled form takes 28 + 12 + 6 + 40 = 86 and the
    // compact one 22 + 12 = 34. Without a symbol, compact takes 22 + 40 = 62. paintEvent()
    // subtracts the same paddings to find the content's width, so the two must change together.
    qreal idealWidth(bool compact) const
    {
        qreal width = 2 * (compact ? compactPadding : labelledPadding);
        if (pill_.icon)
            width += pillSymbolSize;
        if (pill_.icon && showsLabel(compact))
            width += contentSpacing;
        if (showsLabel(compact))
            width += QFontMetricsF(labelFont(bar().metrics())).horizontalAdvance(pill_.label);
        return width;
    }

protected:
    // The button's own toggling is the owner's business: a click only reports.
    void nextCheckState() override {}

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF capsule(pillCapsule(rect()));
        const qreal radius = capsule.height() / 2;
        if (raised_ > 0) {
            // Saved and restored so that the fill's opacity does not also fade the symbol and the
            // text.
            painter.save();
            painter.setOpacity(raised_);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Palette::cardBackground());
            painter.drawRoundedRect(capsule, radius, radius);
            painter.restore();
        }
        const QColor foreground = motion::between(Palette::mutedInk(), Palette::accent(), raised_);
        const bool compact = isCompact_();
        const qreal contentWidth = idealWidth(compact) - 2 * (compact ? compactPadding : labelledPadding);
        // Centred on the capsule, not started at the padding, because the button's width has been
        // rounded up.
        qreal x = capsule.center().x() - contentWidth / 2;
        if (pill_.icon) {
            const QPixmap glyph = Symbols::pixmap(*pill_.icon, int(pillSymbolSize), foreground, devicePixelRatioF());
            const QRectF glyphRect(x, capsule.center().y() - pillSymbolSize / 2, pillSymbolSize, pillSymbolSize);
            painter.drawPixmap(glyphRect, glyph, glyph.rect());
            x += pillSymbolSize + contentSpacing;
        }
        if (showsLabel(compact)) {
            painter.setFont(labelFont(bar().metrics()));
            painter.setPen(foreground);
            painter.drawText(QRectF(x, capsule.top(), capsule.right() - x, capsule.height()), Qt::AlignLeft | Qt::AlignVCenter,
                pill_.label);
        }
    }

private:
    // The cast holds only while the pill is a direct child of the bar; measuring and painting both
    // read the metrics through it.
    const MacPillTabBarBase& bar() const { return *static_cast<const MacPillTabBarBase*>(parentWidget()); }

    MacPillTabBarBase::Pill pill_;
    std::function<bool()> isCompact_;
    qreal raised_ = 0;
};

// The pills read as the tabs they are, not as the check boxes Qt makes of checkable buttons.
QAccessibleInterface* pillFactory(const QString& className, QObject* object)
{
    // PillButton declares no Q_OBJECT, so its meta-object gives the name QAbstractButton. The
    // parent check then keeps the tab role to buttons inside a bar; for others null leaves the
    // choice to Qt's other factories.
    if (className != QLatin1String(QAbstractButton::staticMetaObject.className())
        || !qobject_cast<MacPillTabBarBase*>(object->parent()))
        return nullptr;
    return new ButtonAccessible(static_cast<QAbstractButton*>(object), QAccessible::PageTab);
}

} // namespace

MacPillTabBarBase::MacPillTabBarBase(std::vector<Pill> pills, std::optional<std::size_t> selected,
                                     std::function<void(std::size_t)> select, QWidget* parent)
    : QWidget(parent)
    , pills_(std::move(pills))
{
    // A static initialiser runs once, so the factory is installed once however many bars are made.
    [[maybe_unused]] static const bool described = [] {
        QAccessible::installFactory(pillFactory);
        return true;
    }();
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    for (std::size_t i = 0; i < pills_.size(); ++i) {
        // The pill asks for compact_ at each paint instead of keeping a copy, so it follows the
        // latest layout.
        auto* button = new PillButton(pills_[i], [this] { return compact_; }, this);
        button->setObjectName(QStringLiteral("pill-tab-%1").arg(i));
        connect(button, &QAbstractButton::clicked, this, [this, select, i] { pick(select, i); });
        takeAccessibleToggleAsClick(*button, [this, i] { return selected_ == i; });
        buttons_.push_back(button);
    }
    connect(&Appearance::shared(), &Appearance::changed, this, [this] {
        update();
        for (QAbstractButton* button : buttons_)
            button->update();
    });
    // Needs the buttons in place, as it walks them. An empty selection equals the initial
    // selected_ and returns early, leaving every pill unchecked and lowered.
    setSelectedIndex(selected);
    layoutPills();
}

// picking_ is set only while select runs, so a selection passed back within that call is eased,
// and one that arrives later without a duration is not.
void MacPillTabBarBase::pick(const std::function<void(std::size_t)>& select, std::size_t index)
{
    if (!select)
        return;
    // The owner may draw itself anew in answer and take this bar away with it.
    const QPointer<MacPillTabBarBase> self(this);
    picking_ = true;
    select(index);
    // If the bar was deleted during the call, writing the flag would touch freed memory.
    if (self)
        picking_ = false;
}

void MacPillTabBarBase::setSelectedIndex(std::optional<std::size_t> selected, int milliseconds)
{
    // A selection given back in answer to a click moves the pills, unless the owner eases it itself.
    if (picking_ && milliseconds == 0)
        milliseconds = motion::quick;
    // The same selection given again (the owner drawn anew) leaves a raise on its way there going.
    if (selected == selected_)
        return;
    // Set before the loop, which compares each index with it. An empty selection equals no index,
    // so all the pills are unchecked and head for 0.
    selected_ = selected;
    std::vector<std::pair<qreal, qreal>> raises;
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        // nextCheckState() does nothing, so a click leaves the checked state alone and it changes
        // here.
        buttons_[i]->setChecked(selected_ == i);
        // Pairs where each pill stands now with where it should end. If a move from the first pill
        // to the second is cut short at 0.6 and 0.4 by choosing the third, the pairs are 0.6 to 0,
        // 0.4 to 0 and 0 to 1, so nothing jumps.
        raises.emplace_back(static_cast<PillButton*>(buttons_[i])->raised(), selected_ == i ? 1 : 0);
    }
    // The raise moves from the pills it shows on now to the selected one.
    motion::animate(this, "selection", milliseconds, Easing::easeInOut(), [this, raises](qreal progress) {
        for (std::size_t i = 0; i < buttons_.size(); ++i)
            static_cast<PillButton*>(buttons_[i])->setRaised(motion::between(raises[i].first, raises[i].second, progress));
    });
}

qreal MacPillTabBarBase::pillRaise(std::size_t index) const
{
    // at() throws for an index past the last pill.
    return static_cast<const PillButton*>(buttons_.at(index))->raised();
}

// The padding counts at both ends and the spacing only between pills: widths of 86 and 68 give 8 +
// 86 + 4 + 68 = 166. No pills leave just the 8 of padding.
int MacPillTabBarBase::rowWidth(bool compact) const
{
    qreal width = 2 * trackPadding;
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        width += static_cast<PillButton*>(buttons_[i])->idealWidth(compact) + (i ? pillSpacing : 0);
    return int(std::ceil(width));
}

int MacPillTabBarBase::labelledWidth() const
{
    return rowWidth(false);
}

int MacPillTabBarBase::compactWidth() const
{
    return rowWidth(true);
}

void MacPillTabBarBase::setMetrics(const Metrics& metrics)
{
    metrics_ = metrics;
    updateGeometry();
    // Called directly because new metrics may leave the bar's size as it was, and then no resize
    // event would place the pills again.
    layoutPills();
    update();
}

QSize MacPillTabBarBase::sizeHint() const
{
    const qreal height = buttons_.empty() ? 2 * trackPadding : pillHeight(metrics_) + 2 * trackPadding;
    return {labelledWidth(), int(std::ceil(height))};
}

// Allowing the compact width lets a layout squeeze the bar below its labelled width, which is what
// brings the compact form about.
QSize MacPillTabBarBase::minimumSizeHint() const
{
    return {compactWidth(), sizeHint().height()};
}

void MacPillTabBarBase::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutPills();
}

void MacPillTabBarBase::layoutPills()
{
    // Decided first, since the widths below depend on it. A labelled row of 166 stays labelled at
    // exactly 166 and turns compact at 165.
    compact_ = labelledWidth() > width();
    const qreal rowWidth = this->rowWidth(compact_);
    // Spare width is split evenly: a bar 200 wide with a row of 166 puts the first pill at 17 + 4
    // = 21. When even the compact row is too wide, the offset stops at 0 and the row runs past the
    // right edge.
    qreal x = std::max(0.0, (width() - rowWidth) / 2) + trackPadding;
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        auto* button = static_cast<PillButton*>(buttons_[i]);
        const qreal pillWidth = button->idealWidth(compact_);
        // Only the geometry is rounded; x keeps its fraction, so rounding errors do not add up
        // along the row.
        button->setGeometry(int(std::lround(x)), int(trackPadding), int(std::ceil(pillWidth)), int(std::ceil(pillHeight(metrics_))));
        button->setToolTip(compact_ ? pills_[i].label : QString());
        x += pillWidth + pillSpacing;
    }
    update();
}

void MacPillTabBarBase::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal width = rowWidth(compact_);
    // Uses the same centring as layoutPills(), so the track stays around the pills. Its height
    // comes from the hint, so a taller bar does not stretch it.
    const QRectF track(std::max(0.0, (this->width() - width) / 2), 0, width, sizeHint().height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::mutedSurface());
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // The bar paints before its children, which puts the shadows over the track and under the
    // pills. During a move more than one pill can be partly raised, and each shadow fades with its
    // own pill.
    for (QAbstractButton* button : buttons_) {
        const qreal raised = static_cast<PillButton*>(button)->raised();
        if (raised <= 0)
            continue;
        const QRect capsule = pillCapsule(button->geometry());
        painter.setOpacity(raised);
        painter.drawPixmap(capsule.topLeft() + CachedDropShadow::reach(pillShadow(), capsule.size()).topLeft(),
                           CachedDropShadow::picture(pillShadow(), capsule.size(), devicePixelRatioF()));
    }
}

} // namespace keldra
