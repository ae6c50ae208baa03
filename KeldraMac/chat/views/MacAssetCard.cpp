/*
 * Lays out a tile, a column of one or two texts and an optional button in a row, over a rounded
 * panel that the card paints itself. The tile and the button are private widgets that draw their
 * own shapes and symbols. Whether the button exists is settled once, in the constructor, by
 * whether an open callback was given. Painted colours are read from the palette at paint time, so
 * an appearance change needs only a repaint.
 */
#include "chat/views/MacAssetCard.h"

#include "ui/Appearance.h"
#include "ui/Color.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/Symbols.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr int assetCardPadding = 16;
constexpr int assetCardTile = 36;
constexpr qreal assetCardRadius = 16;


// The blue tile with the document symbol in front of the card's texts.
class AssetCardTile : public QWidget {
public:
    explicit AssetCardTile(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(assetCardTile, assetCardTile);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(shape, Color::withOpacity(Palette::strongBlue(), 0.1));
        const QPixmap symbol =
            Symbols::pixmap(QStringLiteral("doc.text.fill"), 16, Palette::strongBlue(), devicePixelRatioF());
        // The pixmap is made for the screen's pixel ratio, so its raw size can be larger than what
        // is drawn. Centring needs the logical size; at ratio 2 the raw width would count double
        // and shift the symbol.
        const QSizeF size = symbol.deviceIndependentSize();
        painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), symbol);
    }
};

// The plain "Open" button: the text and an arrow in the accent over a faint accent wash.
class AssetCardOpenButton : public QAbstractButton {
public:
    explicit AssetCardOpenButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("chat-asset-card-open"));
        setText(MacAssetCard::tr("Open"));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // Adds up what paintEvent() draws from left to right: 10 of padding, the text, a gap of 3, the
    // arrow's 10 and 10 of padding. A text 30 wide and 15 high gives 63 by 25. The two methods
    // must change together.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(labelFont());
        return {10 + metrics.horizontalAdvance(text()) + 3 + 10 + 10, std::max(metrics.height(), 10) + 10};
    }

protected:
    // Shared by sizeHint() and paintEvent(), so that the text is measured in the font it is drawn
    // in.
    static QFont labelFont() { return Fonts::system(12, QFont::Medium); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = Palette::accent();
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 6, 6);
        // The wash is stronger while the button is held down, which is its only pressed look.
        painter.fillPath(shape, Color::withOpacity(accent, isDown() ? 0.18 : 0.1));
        painter.setFont(labelFont());
        painter.setPen(accent);
        const QFontMetrics metrics(labelFont());
        const QRect textRect(10, 0, metrics.horizontalAdvance(text()), height());
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text());
        const QPixmap arrow = Symbols::pixmap(QStringLiteral("arrow.right"), 10, accent, devicePixelRatioF());
        const QSizeF size = arrow.deviceIndependentSize();
        // QRect::right() is one less than the true edge, hence the 1 before the gap of 3. A text
        // 30 wide starts at 10 and has right() 39, so the arrow starts at 43.
        painter.drawPixmap(QPointF(textRect.right() + 1 + 3, (height() - size.height()) / 2), arrow);
    }
};

} // namespace

MacAssetCard::MacAssetCard(std::optional<QString> assetId, QString kind, QString goal, std::function<void()> onOpen,
                           QWidget* parent)
    : QWidget(parent)
    , assetId_(std::move(assetId))
    , kind_(std::move(kind))
    , goal_(std::move(goal))
    , onOpen_(std::move(onOpen))
{
    // From here on the members are read, not the parameters, which have been moved from.
    setObjectName(QStringLiteral("chat-asset-card"));
    setAccessibleName(title(kind_));
    setAccessibleDescription(goal_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(assetCardPadding, assetCardPadding, assetCardPadding, assetCardPadding);
    row->setSpacing(12);
    row->addWidget(new AssetCardTile(this), 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    titleLabel_ = PaletteWidgets::text(QStringLiteral("chat-asset-card-title"), Fonts::system(12, QFont::DemiBold),
                                       &Palette::primaryText, this);
    titleLabel_->setText(title(kind_));
    titleLabel_->setWordWrap(true);
    // Plain text keeps any markup in the kind from being interpreted; the goal below is treated
    // alike.
    titleLabel_->setTextFormat(Qt::PlainText);
    texts->addWidget(titleLabel_);
    // An empty goal makes no label, so goalLabel_ stays null and the title stands alone beside the
    // tile.
    if (!goal_.isEmpty()) {
        goalLabel_ = PaletteWidgets::text(QStringLiteral("chat-asset-card-goal"),
                                          Fonts::named(QStringLiteral("Charter-Roman"), 13), &Palette::mutedInk, this);
        goalLabel_->setTextFormat(Qt::PlainText);
        goalLabel_->setWordWrap(true);
        // At most two lines: the label is as tall as two lines and cuts what lies below.
        goalLabel_->setText(goal_);
        // With centred text the height limit would cut off the start of a long goal as well as its
        // end.
        goalLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        goalLabel_->setMaximumHeight(QFontMetrics(goalLabel_->font()).lineSpacing() * 2);
        texts->addWidget(goalLabel_);
    }
    row->addLayout(texts, 1);

    // The click handler calls onOpen_ without a check because the button exists only when the
    // callback is set.
    if (onOpen_) {
        openButton_ = new AssetCardOpenButton(this);
        connect(openButton_, &QAbstractButton::clicked, this, [this] { onOpen_(); });
        row->addWidget(openButton_, 0, Qt::AlignVCenter);
    }

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(6);
    shadow->setOffset(0, 2);
    // The alpha is 255 * 0.04 = 10.2, rounded to 10.
    shadow->setColor(QColor(20, 10, 0, qRound(255 * 0.04)));
    // The card takes ownership of the effect, and the shadow follows the shape that is painted,
    // rounded corners included.
    setGraphicsEffect(shadow);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

QString MacAssetCard::title(const QString& kind)
{
    if (kind.isEmpty())
        return {};
    // A surrogate pair is one character: upper-case it whole.
    const qsizetype first = kind.at(0).isHighSurrogate() && kind.size() > 1 ? 2 : 1;
    // "memo" becomes "Memo". The rest is cut by the length of the original first character, so
    // nothing is lost when upper-casing lengthens it, as when "ß" becomes "SS".
    return kind.left(first).toUpper() + kind.mid(first);
}

void MacAssetCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // A pen 1 wide is centred on its path. Half a unit of inset puts the whole border inside the
    // widget; on the bare edge its outer half would be clipped.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), assetCardRadius, assetCardRadius);
    painter.fillPath(shape, Palette::panelBackground());
    painter.setPen(QPen(Palette::border(), 1));
    painter.drawPath(shape);
}

} // namespace keldra
