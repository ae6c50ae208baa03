#include "ui/MacNavFilterSet.h"

#include "ui/Appearance.h"
#include "ui/CachedDropShadow.h"
#include "ui/Easing.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/MacWorkspaceDropdown.h"
#include "ui/Motion.h"
#include "ui/Palette.h"
#include "ui/RoundedFill.h"
#include "ui/Symbols.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>

#include <cmath>

namespace keldra {

namespace {

constexpr qreal knobTravel = 9;
constexpr int workspaceLabelWidth = 120;

// A capsule pill: symbol and label, white on the accent when active.
class FilterPillButton : public QAbstractButton {
public:
    FilterPillButton(FilterPill pill, std::function<bool()> isActive, QWidget* parent)
        : QAbstractButton(parent)
        , pill_(std::move(pill))
        , isActive_(std::move(isActive))
    {
        setObjectName(QStringLiteral("filter-pill-") + pill_.id);
        setAccessibleName(pill_.label);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        shownActive_ = isActive_() ? 1 : 0;
    }

    // Eases the fill towards the binding; a change already on its way there goes on.
    void follow(int milliseconds)
    {
        const qreal target = isActive_() ? 1 : 0;
        if (target == target_)
            return;
        target_ = target;
        const qreal from = shownActive_;
        motion::animate(this, "active", milliseconds, Easing::easeInOut(), [this, from, target](qreal progress) {
            shownActive_ = motion::between(from, target, progress);
            update();
        });
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(labelFont());
        qreal width = 24 + metrics.horizontalAdvance(pill_.label);
        if (pill_.icon)
            width += 10 + 4;
        return {int(std::ceil(width)), int(std::ceil(metrics.height() + 12))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF capsule = rect();
        painter.setPen(Qt::NoPen);
        painter.setBrush(motion::between(Palette::mutedSurface(), Palette::accent(), shownActive_));
        painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        const QColor foreground = motion::between(Palette::mutedInk(), QColor(Qt::white), shownActive_);
        qreal x = 12;
        if (pill_.icon) {
            const QPixmap icon = Symbols::pixmap(*pill_.icon, 10, foreground, devicePixelRatioF());
            painter.drawPixmap(QRectF(x, capsule.center().y() - 5, 10, 10), icon, icon.rect());
            x += 14;
        }
        painter.setFont(labelFont());
        painter.setPen(foreground);
        painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, pill_.label);
    }

private:
    static QFont labelFont() { return Fonts::system(12, QFont::Medium); }

    FilterPill pill_;
    std::function<bool()> isActive_;
    // How active the pill shows: 1 active, between while the choice moves.
    qreal shownActive_ = 0;
    qreal target_ = -1;
};

constexpr qreal knobRadius = 11;

// The knob's soft shadow: black at 15 %, blurred over 2 points, 1 point down.
const CachedDropShadow::Look& knobShadow()
{
    static const CachedDropShadow::Look look{.kind = QStringLiteral("favorites-knob"),
                                             .blurRadius = 2,
                                             .offset = QPointF(0, 1),
                                             .colour = QColor::fromRgbF(0, 0, 0, 0.15f),
                                             .outline = [](QPainter& painter, const QRectF& rect) {
                                                 painter.setRenderHint(QPainter::Antialiasing);
                                                 painter.setPen(Qt::NoPen);
                                                 painter.setBrush(Qt::black);
                                                 painter.drawEllipse(rect);
                                             }};
    return look;
}

// The favourites-only switch: a track with a white knob that slides 9 points either side.
class FavoritesSwitch : public QAbstractButton {
public:
    explicit FavoritesSwitch(std::function<bool()> isOn, QWidget* parent)
        : QAbstractButton(parent)
        , isOn_(std::move(isOn))
        , slide_(new QVariantAnimation(this))
    {
        setObjectName(QStringLiteral("favorites-filter"));
        setAccessibleName(tr("Favorites only"));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        offset_ = isOn_() ? knobTravel : -knobTravel;
        slide_->setStartValue(0.0);
        slide_->setEndValue(0.6);
        slide_->setDuration(600);
        connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& seconds) {
            offset_ = from_ + (to_ - from_) * Easing::springProgress(seconds.toReal(), 0.3, 0.7);
            update();
        });
    }

    qreal offset() const { return offset_; }

    // Slides the knob to match the binding.
    void follow()
    {
        const qreal target = isOn_() ? knobTravel : -knobTravel;
        if (target == to_ && (slide_->state() == QAbstractAnimation::Running || offset_ == target)) {
            update();
            return;
        }
        from_ = offset_;
        to_ = target;
        slide_->stop();
        if (isVisible())
            slide_->start();
        else
            offset_ = target;
        update();
    }

    QSize sizeHint() const override { return {44, 26}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool on = isOn_();
        const QRectF track(QRectF(rect()).center() - QPointF(22, 13), QSizeF(44, 26));
        painter.setPen(Qt::NoPen);
        painter.setBrush(on ? Palette::accent() : Palette::faintFill());
        painter.drawRoundedRect(track, 13, 13);
        const QPointF centre = track.center() + QPointF(offset_, 0);
        const QSize knob(int(2 * knobRadius), int(2 * knobRadius));
        const QPointF corner = centre - QPointF(knobRadius, knobRadius);
        painter.drawPixmap(corner + CachedDropShadow::reach(knobShadow(), knob).topLeft(),
                           CachedDropShadow::picture(knobShadow(), knob, devicePixelRatioF()));
        painter.setBrush(Qt::white);
        painter.drawEllipse(centre, knobRadius, knobRadius);
        const QPixmap star = Symbols::pixmap(on ? QStringLiteral("star.fill") : QStringLiteral("star"), 11,
            on ? Palette::accent() : Palette::faintInk(), devicePixelRatioF());
        painter.drawPixmap(QRectF(centre - QPointF(5.5, 5.5), QSizeF(11, 11)), star, star.rect());
    }

private:
    std::function<bool()> isOn_;
    QVariantAnimation* slide_;
    qreal offset_ = 0;
    qreal from_ = 0;
    qreal to_ = 0;
};

// A round "xmark.circle.fill" that clears the search text.
class ClearButton : public QAbstractButton {
public:
    explicit ClearButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("search-clear"));
        setAccessibleName(tr("Clear"));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(12, 12);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QPixmap glyph = Symbols::pixmap(QStringLiteral("xmark.circle.fill"), 12,
                                              Palette::faintInk(), devicePixelRatioF());
        painter.drawPixmap(QRectF(rect()), glyph, glyph.rect());
    }
};

class MagnifierIcon : public QWidget {
public:
    explicit MagnifierIcon(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(12, 12);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QPixmap glyph = Symbols::pixmap(QStringLiteral("magnifyingglass"), 12,
                                              Palette::faintInk(), devicePixelRatioF());
        painter.drawPixmap(QRectF(rect()), glyph, glyph.rect());
    }
};

} // namespace

MacNavFilterSet::MacNavFilterSet(Inputs inputs, QWidget* parent)
    : QWidget(parent)
    , inputs_(std::move(inputs))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    filterRow_ = buildFilterRow();
    layout->addWidget(filterRow_);
    filterRow_->setVisible(hasFilterRow());
    layout->addWidget(buildSearchBar());
    connect(&Appearance::shared(), &Appearance::changed, this, &MacNavFilterSet::refresh);
    refresh();
}

bool MacNavFilterSet::hasFilterRow() const
{
    return inputs_.showWorkspaceFilter || inputs_.showFavoritesFilter || !inputs_.pills.empty() || inputs_.leading;
}

QWidget* MacNavFilterSet::buildFilterRow()
{
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("filter-row"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(6);
    if (inputs_.leading)
        layout->addWidget(inputs_.leading);

    auto* strip = new QWidget;
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->setSpacing(6);
    if (inputs_.showWorkspaceFilter) {
        dropdown_ = new MacWorkspaceDropdown(inputs_.workspaces, inputs_.selectedWorkspaceId, workspaceLabelWidth, strip);
        stripLayout->addWidget(dropdown_);
    }
    for (const FilterPill& pill : inputs_.pills) {
        auto* button = new FilterPillButton(pill, [this, id = pill.id] { return isPillActive(id); }, strip);
        connect(button, &QAbstractButton::clicked, this, [this, id = pill.id] { choosePill(id); });
        pillButtons_.push_back(button);
        stripLayout->addWidget(button);
    }
    stripLayout->addStretch();
    pillStrip_ = new QScrollArea(row);
    pillStrip_->setObjectName(QStringLiteral("filter-pill-strip"));
    pillStrip_->setWidget(strip);
    pillStrip_->setWidgetResizable(true);
    pillStrip_->setFrameShape(QFrame::NoFrame);
    pillStrip_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pillStrip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pillStrip_->viewport()->setAutoFillBackground(false);
    strip->setAutoFillBackground(false);
    pillStrip_->setFixedHeight(strip->sizeHint().height());
    pillStrip_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(pillStrip_, 1);

    if (inputs_.showFavoritesFilter) {
        auto* toggle = new FavoritesSwitch([this] { return inputs_.showFavoritesOnly.get(); }, row);
        connect(toggle, &QAbstractButton::clicked, this, [this] {
            inputs_.showFavoritesOnly.set(!inputs_.showFavoritesOnly.get());
            refresh();
        });
        favoritesSwitch_ = toggle;
        layout->addWidget(toggle);
    }
    return row;
}

QWidget* MacNavFilterSet::buildSearchBar()
{
    auto* bar = new QWidget(this);
    auto* outer = new QHBoxLayout(bar);
    outer->setContentsMargins(12, 0, 12, 8);
    auto* field = new RoundedFill(8, &Palette::mutedSurface, bar);
    field->setObjectName(QStringLiteral("search-bar"));
    outer->addWidget(field);
    auto* layout = new QHBoxLayout(field);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(8);
    layout->addWidget(new MagnifierIcon(field));
    searchField_ = new QLineEdit(field);
    searchField_->setObjectName(QStringLiteral("search-field"));
    searchField_->setFrame(false);
    searchField_->setPlaceholderText(inputs_.searchPlaceholder);
    searchField_->setAccessibleName(tr("Search"));
    searchField_->setFont(Fonts::system(13));
    searchField_->setAttribute(Qt::WA_MacShowFocusRect, false);
    searchField_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    layout->addWidget(searchField_, 1);
    connect(searchField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        inputs_.searchText.set(text);
        refresh();
    });
    clearButton_ = new ClearButton(field);
    connect(clearButton_, &QAbstractButton::clicked, this, [this] {
        inputs_.searchText.set(QString());
        refresh();
    });
    layout->addWidget(clearButton_);
    return bar;
}

void MacNavFilterSet::refresh()
{
    const QString text = inputs_.searchText.get();
    if (searchField_->text() != text)
        searchField_->setText(text);
    clearButton_->setVisible(!text.isEmpty());
    Labels::setTextColor(*searchField_, Palette::primaryText());
    QPalette colors = searchField_->palette();
    colors.setColor(QPalette::PlaceholderText, Palette::faintInk());
    searchField_->setPalette(colors);
    if (dropdown_)
        dropdown_->refresh();
    if (auto* toggle = static_cast<FavoritesSwitch*>(favoritesSwitch_))
        toggle->follow();
    for (QAbstractButton* button : pillButtons_)
        static_cast<FilterPillButton*>(button)->follow(pillMilliseconds_);
    update();
}

void MacNavFilterSet::choosePill(const QString& id)
{
    // The owner may build its screen anew in answer and take this filter set away with it.
    const QPointer<MacNavFilterSet> self(this);
    pillMilliseconds_ = motion::quick;
    inputs_.activePillId.set(id);
    if (!self)
        return;
    refresh();
    pillMilliseconds_ = 0;
}

QAbstractButton* MacNavFilterSet::pillButton(const QString& id) const
{
    for (QAbstractButton* button : pillButtons_)
        if (button->objectName() == QStringLiteral("filter-pill-") + id)
            return button;
    return nullptr;
}

bool MacNavFilterSet::isPillActive(const QString& id) const
{
    return inputs_.activePillId.get() == id;
}

qreal MacNavFilterSet::knobOffset() const
{
    return favoritesSwitch_ ? static_cast<FavoritesSwitch*>(favoritesSwitch_)->offset() : 0;
}

} // namespace keldra
