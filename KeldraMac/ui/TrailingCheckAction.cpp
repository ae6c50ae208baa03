#include "ui/TrailingCheckAction.h"

#include "ui/Labels.h"
#include "ui/Symbols.h"

#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionMenuItem>

#include <cmath>

namespace keldra {

namespace {

constexpr int sidePadding = 8;
constexpr int checkSide = 12;
constexpr int checkGap = 12;

// The drawn row: the menu's own highlight while it is the active entry, the lead, the title and,
// when checked, the check mark at the row's end.
class TrailingCheckRow : public QWidget {
public:
    TrailingCheckRow(TrailingCheckAction& action, QMenu* menu)
        : QWidget(menu)
        , action_(action)
        , menu_(menu)
    {
        // The menu keeps the focus and gets the pointer's moves and clicks, so it highlights, chooses
        // and closes as on its own rows.
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(menu_, &QMenu::hovered, this, qOverload<>(&QWidget::update));
    }

    QSize sizeHint() const override
    {
        const QString& title = action_.title();
        const int leadRoom = action_.lead() ? action_.lead()->side + action_.lead()->gap : 0;
        // Whole pixels rounded up: a title measured to the pixel is still cut when drawn.
        const int titleWidth = int(std::ceil(QFontMetricsF(menu_->font()).horizontalAdvance(title))) + 1;
        const int width = sidePadding + leadRoom + titleWidth + checkGap + checkSide + sidePadding;
        QStyleOptionMenuItem option = rowOption(false);
        option.text = title;
        const QSize native = style()->sizeFromContents(QStyle::CT_MenuItem, &option,
                                                       QSize(width, menu_->fontMetrics().height()), menu_);
        return {width, std::max(native.height(), checkSide)};
    }

protected:
    void leaveEvent(QEvent*) override { update(); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const bool active = menu_->activeAction() == &action_;
        const QStyleOptionMenuItem option = rowOption(active);
        style()->drawControl(QStyle::CE_MenuItem, &option, &painter, menu_);
        const QColor ink = palette().color(active ? QPalette::HighlightedText : QPalette::Text);
        int x = sidePadding;
        if (const auto& lead = action_.lead()) {
            paintLead(painter, *lead, x, ink);
            x += lead->side + lead->gap;
        }
        const int titleRight = width() - sidePadding - checkSide - checkGap;
        // Measured and drawn in the menu's font: the row may be asked its size before it takes it.
        painter.setFont(menu_->font());
        painter.setPen(ink);
        painter.drawText(QRect(x, 0, titleRight - x, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                         menu_->fontMetrics().elidedText(action_.title(), Qt::ElideRight, titleRight - x));
        if (action_.isChecked())
            painter.drawPixmap(QPoint(width() - sidePadding - checkSide, (height() - checkSide) / 2),
                               Symbols::pixmap(QStringLiteral("checkmark"), checkSide, ink, devicePixelRatioF()));
    }

private:
    void paintLead(QPainter& painter, const TrailingCheckAction::Lead& lead, int x, const QColor& ink) const
    {
        if (!lead.symbol.isEmpty()) {
            painter.drawPixmap(QPoint(x, (height() - lead.side) / 2),
                               Symbols::pixmap(lead.symbol, lead.side, ink, devicePixelRatioF()));
            return;
        }
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(lead.colour);
        painter.drawEllipse(QRectF(x, (height() - lead.side) / 2.0, lead.side, lead.side));
    }

    QStyleOptionMenuItem rowOption(bool active) const
    {
        QStyleOptionMenuItem option;
        option.initFrom(this);
        option.rect = rect();
        option.menuRect = menu_->rect();
        option.menuItemType = QStyleOptionMenuItem::Normal;
        option.checkType = QStyleOptionMenuItem::NotCheckable;
        option.state = QStyle::State_Enabled;
        if (active)
            option.state |= QStyle::State_Selected;
        return option;
    }

    TrailingCheckAction& action_;
    QMenu* menu_;
};

} // namespace

TrailingCheckAction::TrailingCheckAction(const QString& title, bool checked, std::optional<Lead> lead, QObject* parent)
    : QWidgetAction(parent)
    , title_(title)
    , lead_(std::move(lead))
{
    setText(Labels::menuText(title));
    setCheckable(true);
    setChecked(checked);
}

QWidget* TrailingCheckAction::createWidget(QWidget* parent)
{
    auto* menu = qobject_cast<QMenu*>(parent);
    if (!menu)
        return nullptr;
    return new TrailingCheckRow(*this, menu);
}

} // namespace keldra
