/*
 * Paints a digest row inside a rounded frame and turns the model's state into a size, a picture
 * and a spoken description. Showing the card or calling reload on a visible one asks the model to
 * refresh, and its changed signal then updates the text, the geometry and the painting. Measuring
 * and painting each build the row from the same three inputs, so they must be changed together.
 */
#include "home/views/DailyDigestCard.h"

#include "core/Detached.h"
#include "home/views/MacDigestRow.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"

#include <QPainter>

namespace keldra {

namespace {

constexpr int padding = 12;
constexpr qreal cornerRadius = 10;
constexpr int preferredWidth = 320;
// The home list's outline of an unselected row.
constexpr std::size_t softBorder = 26;

} // namespace

DailyDigestCard::DailyDigestCard(DailyDigestCardModel::Load load, DailyDigestCardModel::Open onOpen,
    DailyDigestCardModel::Loaded onLoaded, Defaults& defaults, QWidget* parent)
    : QAbstractButton(parent)
    , model_(std::move(load), std::move(onOpen), std::move(onLoaded), defaults)
{
    setObjectName(QStringLiteral("digest-card"));
    setAccessibleName(QStringLiteral("Daily digest"));
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The day is read at click time, so a click with no digest loaded does nothing.
        if (const auto& today = model_.today())
            model_.open(today->localDate, false);
    });
    // The layout takes the height from heightForWidth, since wrapped text makes it depend on the
    // width.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&model_, &DailyDigestCardModel::changed, this, [this] {
        describe();
        // The height leaves zero when a digest arrives and returns to it when the digest goes, so
        // a repaint alone would not be enough.
        updateGeometry();
        update();
    });
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void DailyDigestCard::setSelected(bool selected)
{
    if (selected == selected_)
        return;
    selected_ = selected;
    update();
}

int DailyDigestCard::heightForWidth(int width) const
{
    const auto& today = model_.today();
    if (!today)
        return 0;
    const MacDigestRow row(*today, model_.isUnread(), selected_);
    // The row is measured without the padding, then the padding is added back: at width 320 it
    // gets 296, and a row height of 50.2 becomes 51 + 24 = 75. Rounding up keeps the last pixel
    // line from being cut.
    return qCeil(row.height(width - 2 * padding)) + 2 * padding;
}

QSize DailyDigestCard::sizeHint() const
{
    return {preferredWidth, heightForWidth(preferredWidth)};
}

void DailyDigestCard::reload()
{
    model_.reset();
    // A hidden card needs no load here, because showEvent refreshes it when it next appears.
    if (isVisible())
        refresh();
}

void DailyDigestCard::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    refresh();
}

// The model drops a load that ends after the card is gone.
void DailyDigestCard::refresh()
{
    detach(this, [this](Bound) { return model_.refresh(); }, QStringLiteral("Digest"));
}

void DailyDigestCard::paintEvent(QPaintEvent*)
{
    const auto& today = model_.today();
    if (!today)
        return;
    const bool dark = Appearance::shared().isDark();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the one-pixel outline on whole pixels and inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(Palette::shared()[selected_ ? Palette::Entry::selectedSurface : Palette::Entry::panelBackground]
                         .resolve(dark));
    painter.setPen(selected_ ? QPen(Qt::NoPen) : QPen(Palette::shared()[softBorder].resolve(dark), 1));
    painter.drawRoundedRect(frame, cornerRadius, cornerRadius);
    const MacDigestRow row(*today, model_.isUnread(), selected_);
    row.paint(painter, QRectF(rect()).adjusted(padding, padding, -padding, -padding), dark);
}

// What the row shows besides its title: the summary, the short label, the time and the unread dot.
void DailyDigestCard::describe()
{
    const auto& today = model_.today();
    if (!today) {
        setAccessibleDescription(QString());
        return;
    }
    QStringList parts{today->summaryLine(), today->shortLabel(), MacDigestRow::timeText(*today)};
    if (model_.isUnread())
        parts << QStringLiteral("Unread");
    setAccessibleDescription(parts.join(QStringLiteral(", ")));
}

} // namespace keldra
