#include "support/RunTask.h"
#include "ui/KeptLabel.h"

#include <QBackingStore>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace keldra {
namespace {

// Fusion, counting the texts it draws.
class TextCountingStyle : public QProxyStyle {
public:
    TextCountingStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int drawn = 0;

    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                      const QString& text, QPalette::ColorRole role) const override
    {
        ++const_cast<TextCountingStyle*>(this)->drawn;
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, role);
    }
};

struct LabelLook {
    const char* text;
    Qt::Alignment alignment;
    bool enabled;
    const char* styleSheet;
};

// A label on an opaque card, as the launcher's sit on theirs, in a window of its own.
struct OnCard {
    explicit OnCard(QLabel* shown, const LabelLook& look) : label(shown)
    {
        card.setAutoFillBackground(true);
        QPalette colours = card.palette();
        colours.setColor(QPalette::Window, QColor(0xf4, 0xef, 0xe8));
        card.setPalette(colours);
        card.resize(160, 40);
        label->setParent(&card);
        label->setTextFormat(Qt::PlainText);
        label->setText(QString::fromUtf8(look.text));
        label->setAlignment(look.alignment);
        label->setEnabled(look.enabled);
        label->setStyleSheet(QString::fromLatin1(look.styleSheet));
        label->setGeometry(12, 8, 120, 24);
        card.show();
        EXPECT_TRUE(test::waitUntil([this] { return card.windowHandle() && card.windowHandle()->isExposed(); }));
    }
    // What the window's backing store holds once the card painted again, as a frame shows it;
    // and the card drawn through a painter, as a picture of what leaves the launcher is.
    QImage shown()
    {
        card.repaint();
        return static_cast<const QImage*>(card.backingStore()->paintDevice())->copy();
    }
    QImage painted()
    {
        QImage image(card.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        card.render(&painter);
        return image;
    }

    QWidget card;
    QLabel* label;
};

const char* keyCap = "QLabel { background: #b3e7e2dc; border-radius: 4px; padding: 2px 6px; color: #6b6259; }";

// A kept label looks as a plain one, its text and its style sheet's background alike, however it
// is drawn; its copy too.
TEST(KeptLabelTest, LooksAsAPlainLabel)
{
    const LabelLook looks[] = {{"navigate", Qt::AlignLeft | Qt::AlignVCenter, true, ""},
                               {"esc", Qt::AlignCenter, true, keyCap},
                               {"\u2191\u2193", Qt::AlignCenter, true, keyCap},
                               {"Zürich & more", Qt::AlignRight | Qt::AlignVCenter, false, keyCap},
                               {"", Qt::AlignCenter, true, keyCap}};
    for (const LabelLook& look : looks) {
        OnCard plain(new QLabel, look);
        OnCard kept(new KeptLabel, look);
        EXPECT_EQ(kept.shown(), plain.shown()) << look.text;
        EXPECT_EQ(kept.shown(), plain.shown()) << look.text << ", copied";
        EXPECT_EQ(kept.painted(), plain.painted()) << look.text;
    }
}

// It draws again only when what it shows changed: its text, size, state or style sheet.
TEST(KeptLabelTest, DrawsAgainOnlyWhenWhatItShowsChanges)
{
    TextCountingStyle style;
    OnCard kept(new KeptLabel, {"open", Qt::AlignCenter, true, keyCap});
    kept.label->setStyle(&style);
    kept.shown();
    const int first = style.drawn;
    ASSERT_GT(first, 0);
    kept.shown();
    EXPECT_EQ(style.drawn, first);
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"text", [&] { kept.label->setText(QStringLiteral("close")); }},
        {"size", [&] { kept.label->resize(kept.label->size() + QSize(6, 0)); }},
        {"disabled", [&] { kept.label->setEnabled(false); }},
        {"style sheet", [&] { kept.label->setStyleSheet(QStringLiteral("QLabel { color: #b85520; }")); }},
    };
    for (const auto& [name, change] : changes) {
        const int before = style.drawn;
        change();
        kept.shown();
        EXPECT_GT(style.drawn, before) << name;
        const int after = style.drawn;
        kept.shown();
        EXPECT_EQ(style.drawn, after) << name;
    }
}

} // namespace
} // namespace keldra
