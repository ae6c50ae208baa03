#include "threads/views/MacThreadScopeMenu.h"

#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/MacScopeChoiceLabel.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace keldra {

namespace {

constexpr qreal horizontalPadding = 10;
constexpr qreal verticalPadding = 5;
constexpr qreal chevronSpacing = 4;
constexpr int chevronSize = 9;

int countOf(const std::map<MacThreadScope, int>& counts, MacThreadScope scope)
{
    const auto found = counts.find(scope);
    return found == counts.end() ? 0 : found->second;
}

QFont labelFont()
{
    return Fonts::system(12, QFont::Medium);
}

} // namespace

MacThreadScopeMenu::MacThreadScopeMenu(Binding<MacThreadScope> scope, std::map<MacThreadScope, int> counts,
                                       QWidget* parent)
    : QToolButton(parent)
    , scope_(std::move(scope))
    , counts_(std::move(counts))
{
    setObjectName(QStringLiteral("home-thread-scope"));
    setPopupMode(QToolButton::InstantPopup);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    auto* menu = new QMenu(this);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        buildMenu(*menu);
    });
    setMenu(menu);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    refresh();
}

void MacThreadScopeMenu::setCounts(std::map<MacThreadScope, int> counts)
{
    counts_ = std::move(counts);
    refresh();
}

QString MacThreadScopeMenu::labelText(MacThreadScope scope, const std::map<MacThreadScope, int>& counts)
{
    const QString title = mac_thread_scope::title(scope);
    if (scope == MacThreadScope::all)
        return title;
    return title + QStringLiteral(" \u00B7 ") + QString::number(countOf(counts, scope));
}

void MacThreadScopeMenu::buildMenu(QMenu& menu)
{
    const MacThreadScope chosen = scope_.get();
    for (const MacThreadScope scope : mac_thread_scope::allScopes) {
        QAction* action = menu.addAction(QString());
        action->setObjectName(mac_thread_scope::toRaw(scope));
        MacScopeChoiceLabel(mac_thread_scope::title(scope), countOf(counts_, scope), scope == chosen, std::nullopt,
                            false)
            .apply(*action);
        connect(action, &QAction::triggered, this, [this, scope] {
            scope_.set(scope);
            refresh();
        });
    }
}

void MacThreadScopeMenu::refresh()
{
    const QString label = labelText();
    setAccessibleName(label);
    setToolTip(label);
    updateGeometry();
    update();
}

QSize MacThreadScopeMenu::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    const qreal width = metrics.horizontalAdvance(labelText()) + chevronSpacing + chevronSize + 2 * horizontalPadding;
    const qreal height = std::max<qreal>(metrics.height(), chevronSize) + 2 * verticalPadding;
    return {int(std::ceil(width)), int(std::ceil(height))};
}

void MacThreadScopeMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.fillPath(capsule, Palette::mutedSurface());

    const QRectF content = bounds.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    const QRectF text = content.adjusted(0, 0, -(chevronSpacing + chevronSize), 0);
    painter.setFont(labelFont());
    painter.setPen(Palette::mutedInk());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetricsF(labelFont()).elidedText(labelText(), Qt::ElideRight, text.width()));
    const QPointF chevron(content.right() - chevronSize, content.center().y() - chevronSize / 2.0);
    painter.drawPixmap(chevron, Symbols::pixmap(QStringLiteral("chevron.down"), chevronSize, Palette::mutedInk(),
                                                devicePixelRatioF()));
}

} // namespace keldra
