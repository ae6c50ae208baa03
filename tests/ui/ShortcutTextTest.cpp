/*
 * Compares the text made from key combinations, alone and as a hint after a label, with the
 * desktop's written form.
 */
#include "ui/ShortcutText.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

TEST(ShortcutTextTest, ShortcutsReadInTheDesktopsNotation)
{
    // Punctuation is shown as the key's own character: Shift with the right bracket stays "]" and
    // does not turn into "}".
    const std::pair<QKeyCombination, const char*> cases[] = {
        {Qt::CTRL | Qt::Key_B, "Ctrl+B"},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Z, "Ctrl+Shift+Z"},
        {Qt::CTRL | Qt::Key_Comma, "Ctrl+,"},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Backslash, "Ctrl+Shift+\\"},
        {Qt::CTRL | Qt::ALT | Qt::Key_Up, "Ctrl+Alt+Up"},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_BracketRight, "Ctrl+Shift+]"},
    };
    for (const auto& [keys, text] : cases)
        EXPECT_EQ(ShortcutText::of(keys), text);
    EXPECT_EQ(ShortcutText::hint(QStringLiteral("Compose"), Qt::CTRL | Qt::Key_N), "Compose (Ctrl+N)");
}

} // namespace
} // namespace keldra
