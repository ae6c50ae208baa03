/*
 * Shows a row of picture tiles, one for each appearance, and keeps them in step with the stored
 * choice. A click runs choose, which writes the choice to Defaults and applies it if it differs
 * from what was stored before; showSelection then reads the store again and sets the check state
 * of the tiles. The tiles hold no choice of their own, so the store decides which one is outlined.
 * A change of the override made elsewhere reaches the tiles through the overrideChanged signal of
 * Appearance.
 */
#include "settings/views/MacDisplaySettingsView.h"

#include "core/Defaults.h"
#include "core/PlatformWords.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/MacSettingsCard.h"
#include "ui/MacSettingsPage.h"
#include "ui/OwnerCheckedButton.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr int appearanceTileWidth = 140;
constexpr int appearanceTilePicture = 64;
constexpr int appearanceTilePadding = 12;
constexpr int appearanceTileSpacing = 8;
constexpr qreal appearanceTileRadius = 12;

QString appearanceKey()
{
    return QString::fromLatin1(AppearancePreferenceInfo::defaultsKey);
}

QFont appearanceTileFont()
{
    return Fonts::named(QStringLiteral("Charter-Bold"), 14);
}

// A small window in the given surface and ink: a title bar line and two lines of text.
void paintAppearanceWindow(QPainter& painter, const QRectF& frame, const QColor& surface, const QColor& ink)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(surface);
    painter.drawRect(frame);
    painter.setBrush(ink);
    // Positions scale with the frame, while the bar height of 4 and its radius of 2 are fixed. In
    // a frame of 64 the inset is 11.52, so the bars are 40.96 wide, and they start 19.2, 32 and
    // 41.6 below the top.
    const qreal inset = frame.width() * 0.18;
    for (const qreal y : {0.3, 0.5, 0.65})
        painter.drawRoundedRect(QRectF(frame.left() + inset, frame.top() + frame.height() * y, frame.width() - 2 * inset, 4), 2, 2);
}

} // namespace

AppearanceTile::AppearanceTile(AppearancePreference preference, QWidget* parent)
    : QAbstractButton(parent)
    , preference_(preference)
{
    setCheckable(true);
    // showSelection sees to it that one tile is checked. Qt refuses to uncheck the checked button
    // of an auto-exclusive group, which would get in the way of the setChecked(false) calls there.
    setAutoExclusive(false);
    setCursor(Qt::PointingHandCursor);
    setFont(appearanceTileFont());
    setObjectName(QStringLiteral("appearance-") + AppearancePreferenceInfo::rawValue(preference));
    setAccessibleName(title());
    setText(title());
    // The palette is read afresh on each paint, so a repaint is enough to take on new colours.
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

QString AppearanceTile::title() const
{
    switch (preference_) {
    case AppearancePreference::light:
        return QStringLiteral("Light");
    case AppearancePreference::dark:
        return QStringLiteral("Dark");
    case AppearancePreference::system:
        break;
    }
    return QStringLiteral("System");
}

QSize AppearanceTile::sizeHint() const
{
    // Adds up the same stack that paintEvent draws: 12 + 64 + 8 + the title's height + 12, so 96
    // plus one line of text. The two must change together, or the title no longer fits.
    return {appearanceTileWidth, appearanceTilePadding + appearanceTilePicture + appearanceTileSpacing + QFontMetrics(font()).height() + appearanceTilePadding};
}

void AppearanceTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = isChecked();
    // A pen straddles its path, so the shape is pulled in by half the pen's width: by 1 for the
    // selected outline of 2, by 0.5 for the plain one of 1. Otherwise the widget's edge would cut
    // off the outer half of the line.
    const qreal outline = selected ? 2 : 1;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(outline / 2, outline / 2, -outline / 2, -outline / 2), appearanceTileRadius, appearanceTileRadius);
    painter.fillPath(shape, selected ? Palette::selectedSurface() : Palette::cardBackground());
    painter.setPen(QPen(selected ? Palette::accent() : Palette::border(), outline));
    painter.drawPath(shape);

    // Centred in whatever width the layout gives; at the hinted 140 the picture starts at x = 38
    // and ends at y = 76, which puts the title at 84.
    const QRectF picture((width() - appearanceTilePicture) / 2.0, appearanceTilePadding, appearanceTilePicture, appearanceTilePicture);
    paintPicture(painter, picture);
    painter.setPen(selected ? Palette::accentText() : Palette::ink());
    painter.setFont(font());
    const QRectF titleRect(0, picture.bottom() + appearanceTileSpacing, width(), QFontMetrics(font()).height());
    painter.drawText(titleRect, Qt::AlignHCenter | Qt::AlignVCenter, title());
}

void AppearanceTile::paintPicture(QPainter& painter, const QRectF& frame) const
{
    // Fixed colours: the picture shows each appearance as it looks, whatever the current one.
    const QColor lightSurface(0xFA, 0xFA, 0xFA), lightInk(0xD4, 0xD4, 0xD4);
    const QColor darkSurface(0x22, 0x1E, 0x1C), darkInk(0x48, 0x41, 0x3C);
    // The saved state comes back before the border is drawn, so that neither the rounded clip nor
    // the triangle below limits the border.
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(frame, 8, 8);
    painter.setClipPath(clip);
    if (preference_ == AppearancePreference::dark) {
        paintAppearanceWindow(painter, frame, darkSurface, darkInk);
    } else {
        // System starts from the light window too, and gets the dark one laid over half of it.
        paintAppearanceWindow(painter, frame, lightSurface, lightInk);
    }
    if (preference_ == AppearancePreference::system) {
        // The dark half on the trailing side.
        QPainterPath half;
        // The triangle below the diagonal from the top right to the bottom left corner. It is
        // intersected with the rounded clip because setClipPath replaces the clip in force; the
        // triangle alone would leave the dark corner square.
        half.moveTo(frame.topRight());
        half.lineTo(frame.bottomRight());
        half.lineTo(frame.bottomLeft());
        half.closeSubpath();
        painter.setClipPath(clip.intersected(half));
        paintAppearanceWindow(painter, frame, darkSurface, darkInk);
    }
    painter.restore();
    painter.setPen(QPen(Palette::border(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

MacDisplaySettingsView::MacDisplaySettingsView(QWidget* parent)
    : QWidget(parent)
{
    auto* card = new MacSettingsCard(QStringLiteral("THEME"));
    card->content().addWidget(PaletteWidgets::paragraph(
        QStringLiteral("display.explanation"),
        PlatformWords::local(QStringLiteral("Choose how Keldra looks. System follows your Mac's setting.")),
        Fonts::system(12), &Palette::mutedInk, card));
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    for (const AppearancePreference preference : AppearancePreferenceInfo::allCases()) {
        auto* tile = new AppearanceTile(preference, card);
        connect(tile, &QAbstractButton::clicked, this, [this, preference] { choose(preference); });
        takeAccessibleToggleAsClick(*tile, [preference] { return stored() == preference; });
        row->addWidget(tile, 0, Qt::AlignVCenter);
        tiles_.push_back(tile);
    }
    row->addStretch();
    card->content().addLayout(row);

    MacSettingsPage::fillWithCard(*this, QStringLiteral("Display"), card);
    // Has to follow the loop that fills tiles_, since it checks the tiles found there.
    showSelection();
    // Whoever stores a new choice applies it, which comes back here as a change of the override.
    connect(&Appearance::shared(), &Appearance::overrideChanged, this, &MacDisplaySettingsView::showSelection);
}

AppearancePreference MacDisplaySettingsView::stored()
{
    return AppearancePreferenceInfo::fromRawValue(Defaults::shared().string(appearanceKey()).value_or(QString()))
        .value_or(AppearancePreference::system);
}

void MacDisplaySettingsView::choose(AppearancePreference preference)
{
    const QString value = AppearancePreferenceInfo::rawValue(preference);
    // Read before the write, or the comparison below would find the new value on both sides. With
    // nothing stored this is nullopt, which differs from any text, so a first click on System is
    // applied although stored() already answered System.
    const std::optional<QString> before = Defaults::shared().string(appearanceKey());
    Defaults::shared().setString(appearanceKey(), value);
    // Storing what is already stored is no change, and applies nothing.
    if (before != value)
        AppearancePreferenceInfo::applyStored();
    // Needed even when nothing was applied, because then this method triggers no signal that would
    // refresh the tiles.
    showSelection();
}

void MacDisplaySettingsView::showSelection()
{
    const AppearancePreference selected = stored();
    // Sets both states, so the tile chosen before is cleared in the same pass.
    for (AppearanceTile* tile : tiles_)
        tile->setChecked(tile->preference() == selected);
}

} // namespace keldra
