#include "ui/CachedDropShadow.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace keldra {
namespace {

constexpr qreal cardRadius = 12;

QPainterPath cardPath(const QRectF& rect)
{
    QPainterPath card;
    card.addRoundedRect(rect, cardRadius, cardRadius);
    return card;
}

// An opaque rounded card, coloured apart from its shadow.
class Card : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(cardPath(QRectF(rect())), QColor(40, 160, 90));
    }
};

struct Shadowing {
    qreal blur;
    QPointF offset;
    QColor colour;
};

// A white page with one card on it, decorated by the effect the maker gives it.
QImage pageWithCard(QSize cardSize, const std::function<void(QWidget*)>& decorate)
{
    QWidget page;
    page.setAutoFillBackground(true);
    QPalette colours = page.palette();
    colours.setColor(QPalette::Window, Qt::white);
    page.setPalette(colours);
    page.resize(cardSize + QSize(80, 80));
    auto* card = new Card;
    card->setParent(&page);
    card->setGeometry(QRect(QPoint(40, 40), cardSize));
    decorate(card);
    page.show();
    return page.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The card's anti-aliased rim on the page: where it is partly drawn, over whatever lies below.
QImage rimOf(QSize cardSize)
{
    QImage coverage(cardSize + QSize(80, 80), QImage::Format_ARGB32);
    coverage.fill(Qt::transparent);
    QPainter painter(&coverage);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(cardPath(QRectF(QPointF(40, 40), cardSize)), Qt::black);
    return coverage;
}

// The largest channel difference off the card's rim.
int largestDifference(const QImage& a, const QImage& b, const QImage& rim)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const int covered = qAlpha(rim.pixel(x, y));
            if (covered > 0 && covered < 255)
                continue;
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

// The kept shadow looks as Qt's drop shadow of the same widget, for cards drawn again at a size
// already seen as well as at a new one; strong shadows make a mismatch plain.
TEST(CachedDropShadowTest, LooksAsQtsDropShadowOfTheWidget)
{
    const Shadowing cases[] = {
        {16, QPointF(0, 2), QColor(20, 10, 0, 200)},
        {8, QPointF(3, 4), QColor(0, 0, 0, 255)},
        {0, QPointF(0, 6), QColor(0, 0, 90, 160)},
    };
    for (const QSize size : {QSize(160, 90), QSize(160, 90), QSize(75, 140)}) {
        for (const Shadowing& shadowing : cases) {
            const QImage qts = pageWithCard(size, [&](QWidget* card) {
                auto* effect = new QGraphicsDropShadowEffect(card);
                effect->setBlurRadius(shadowing.blur);
                effect->setOffset(shadowing.offset);
                effect->setColor(shadowing.colour);
                card->setGraphicsEffect(effect);
            });
            const QImage ours = pageWithCard(size, [&](QWidget* card) {
                new CachedDropShadow({.kind = QStringLiteral("test-card-%1").arg(shadowing.blur),
                                      .blurRadius = shadowing.blur,
                                      .offset = shadowing.offset,
                                      .colour = shadowing.colour,
                                      .outline = [](QPainter& painter, const QRectF& rect) {
                                          painter.setRenderHint(QPainter::Antialiasing);
                                          painter.fillPath(cardPath(rect), Qt::black);
                                      }},
                                     card);
            });
            // Under the card's anti-aliased rim the shadow is left out; everywhere else it is Qt's.
            EXPECT_LE(largestDifference(qts, ours, rimOf(size)), 1)
                << size.width() << "x" << size.height() << " blur " << shadowing.blur;
        }
    }
}

} // namespace
} // namespace keldra
