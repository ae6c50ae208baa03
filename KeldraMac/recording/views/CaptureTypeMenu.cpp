/*
 * Draws a pill-shaped button for the current capture type and opens a menu of the types on offer.
 * The type is derived from selection_ each time it is needed, in render, sizeHint and paintEvent,
 * so replacing the selection and calling render brings the button up to date. A pick runs the
 * other way: the entry calls onSelect_ and leaves selection_ as it is until setSelection is
 * called. sizeHint and paintEvent use the same font and spacing, and must change together.
 */
#include "recording/views/CaptureTypeMenu.h"

#include "app/MemoryTypeContextPack.h"
#include "memories/MemoryTypeStyle.h"
#include "recording/CaptureTypeControls.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace keldra {

namespace {

constexpr int captureMenuSpacing = 4;

QFont captureMenuFont()
{
    return Fonts::system(12, QFont::DemiBold);
}

} // namespace

CaptureTypeMenu::CaptureTypeMenu(CaptureSelection selection, std::function<void(MemoryType)> onSelect,
                                 const QString& accessibilityId, QWidget* parent)
    : QToolButton(parent)
    , selection_(std::move(selection))
    , onSelect_(std::move(onSelect))
{
    setObjectName(accessibilityId);
    setPopupMode(QToolButton::InstantPopup);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMenu(new QMenu(this));
    fillMenu();
    // The entries' icons get their colour when they are made, so a change of appearance needs the
    // menu filled again, while the pill itself only needs a repaint.
    connect(&Appearance::shared(), &Appearance::changed, this, [this] {
        fillMenu();
        update();
    });
    render();
}

// The menu is not refilled: its entries are the same whatever type is selected.
void CaptureTypeMenu::setSelection(CaptureSelection selection)
{
    selection_ = std::move(selection);
    render();
}

void CaptureTypeMenu::render()
{
    const QString label = capture_controls::typeLabel(capture_controls::currentType(selection_));
    // Pack labels are ours, but an ampersand must still not turn into a mnemonic.
    setText(QString(label).replace(QLatin1Char('&'), QLatin1String("&&")));
    // The name and the painted label take the plain text: Q&A becomes Q&&A only as the button's
    // text.
    setAccessibleName(tr("Recording type, ") + label);
    // The size policy is fixed, so a longer or shorter label needs a new size: updateGeometry
    // tells a layout, adjustSize covers a button outside one.
    updateGeometry();
    adjustSize();
    update();
}

void CaptureTypeMenu::fillMenu()
{
    // The owner may hand a new selection from inside onSelect, while the picked entry still emits.
    for (QAction* old : menu()->actions()) {
        menu()->removeAction(old);
        old->deleteLater();
    }
    for (const MemoryType type : memory_type::captureContextPacks()) {
        QAction* entry = menu()->addAction(
            Symbols::icon(capture_controls::typeSymbol(type), 12, Palette::controlGlyph()),
            QString(capture_controls::typeLabel(type)).replace(QLatin1Char('&'), QLatin1String("&&")));
        entry->setObjectName(memory_type::contextPackId(type));
        connect(entry, &QAction::triggered, this, [this, type] {
            if (onSelect_)
                onSelect_(type);
        });
    }
}

QSize CaptureTypeMenu::sizeHint() const
{
    const QFontMetrics metrics(captureMenuFont());
    const QString label = capture_controls::typeLabel(capture_controls::currentType(selection_));
    // Padding, symbol, gap, label, gap, chevron, padding: a label 60 wide gives 115. paintEvent
    // walks the same steps, with the label at 28 and the chevron at 92, ending 12 before the edge.
    const int width = 12 + 12 + captureMenuSpacing + metrics.horizontalAdvance(label) + captureMenuSpacing + 11 + 12;
    return {width, std::max(metrics.height(), 12) + 12};
}

void CaptureTypeMenu::paintEvent(QPaintEvent*)
{
    const MemoryType type = capture_controls::currentType(selection_);
    // The type's own colours, the same pale pill in both appearances, as the type's badges are.
    const QColor tint = memory_type::tintColor(type).current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.fillPath(capsule, memory_type::backgroundColor(type).current());
    const qreal dpr = devicePixelRatioF();
    int x = 12;
    painter.drawPixmap(QPoint(x, (height() - 12) / 2), Symbols::pixmap(capture_controls::typeSymbol(type), 12, tint, dpr));
    x += 12 + captureMenuSpacing;
    const QString label = capture_controls::typeLabel(type);
    const QFontMetrics metrics(captureMenuFont());
    painter.setFont(captureMenuFont());
    painter.setPen(tint);
    painter.drawText(QRect(x, 0, metrics.horizontalAdvance(label), height()), Qt::AlignVCenter | Qt::AlignLeft, label);
    x += metrics.horizontalAdvance(label) + captureMenuSpacing;
    painter.drawPixmap(QPoint(x, (height() - 11) / 2), Symbols::pixmap(QStringLiteral("chevron.down"), 11, tint, dpr));
}

} // namespace keldra
