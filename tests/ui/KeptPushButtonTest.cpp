/*
 * Compares a KeptPushButton with a plain QPushButton pixel by pixel, then counts how often the
 * style is asked to draw it. A grab that leaves the count unchanged must have been served from a
 * picture the button kept.
 */
#include "ui/KeptPushButton.h"

#include <QImage>
#include <QProxyStyle>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include <functional>

namespace keldra {
namespace {

// Fusion, counting the push buttons it draws.
class ButtonCountingStyle : public QProxyStyle {
public:
    // The proxy style takes ownership of the Fusion style it is given.
    ButtonCountingStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int drawn = 0;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        // Only the whole button is counted. Its bevel and label are elements of their own that
        // pass through here too, and would raise the count several times per drawing.
        if (element == CE_PushButton)
            ++const_cast<ButtonCountingStyle*>(this)->drawn;
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

struct KeptButtonLook {
    const char* text;
    bool checked;
    const char* styleSheet;
};

void setUpButton(QPushButton& button, const KeptButtonLook& look)
{
    button.setText(QString::fromUtf8(look.text));
    // A button that is not checkable ignores setChecked(), so this comes first.
    button.setCheckable(true);
    button.setChecked(look.checked);
    button.setStyleSheet(QString::fromLatin1(look.styleSheet));
    // The size hint depends on the text and the style sheet, so the size is taken last.
    button.resize(button.sizeHint());
}

// A kept button looks as a plain one in every state and style sheet.
TEST(KeptPushButtonTest, LooksAsAPlainButton)
{
    const char* chip = "QPushButton { border: none; border-radius: 11px; padding: 3px 10px; color: #6b6259; "
                       "background: transparent; } QPushButton:checked { color: #b85520; }";
    const KeptButtonLook looks[] = {
        {"All", false, ""}, {"Memories", true, ""}, {"Threads", false, chip}, {"Tasks & notes", true, chip}};
    for (const KeptButtonLook& look : looks) {
        QPushButton plain;
        KeptPushButton kept;
        setUpButton(plain, look);
        setUpButton(kept, look);
        const QImage expected = plain.grab().toImage();
        EXPECT_EQ(kept.grab().toImage(), expected) << look.text;
        // The second grab repeats the check on the kept picture, as the first one may have filled
        // it.
        EXPECT_EQ(kept.grab().toImage(), expected) << look.text;
    }
}

// It draws again only when what it shows changed: its state, text, size or style sheet.
TEST(KeptPushButtonTest, DrawsAgainOnlyWhenWhatItShowsChanges)
{
    // setStyle() does not take ownership, so the style is declared first and outlives the button.
    ButtonCountingStyle style;
    KeptPushButton button;
    button.setStyle(&style);
    setUpButton(button, {"Work", false, ""});
    button.grab();
    button.grab();
    EXPECT_EQ(style.drawn, 1);
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"checked", [&] { button.setChecked(true); }},
        {"text", [&] { button.setText(QStringLiteral("People")); }},
        {"size", [&] { button.resize(button.size() + QSize(4, 0)); }},
        {"disabled", [&] { button.setEnabled(false); }},
    };
    // The changes build on each other, and each may add one drawing for its two grabs, so the
    // count runs from 1 to 5.
    int expected = 1;
    for (const auto& [name, change] : changes) {
        change();
        button.grab();
        button.grab();
        EXPECT_EQ(style.drawn, ++expected) << name;
    }
}

} // namespace
} // namespace keldra
