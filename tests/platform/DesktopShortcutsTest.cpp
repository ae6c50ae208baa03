// The desktop's own shortcuts, read as GNOME and KDE store them, in the program's key codes.

#include "platform/hotkeys/DesktopShortcuts.h"
#include "support/TempFiles.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace keldra::desktop_shortcuts {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in Binding's own
// namespace and not in the unnamed one below. Ctrl+Alt+T prints as {17, 0x900}. The stream carries
// the rest of the failure message too, so the base goes back to decimal afterwards.
void PrintTo(const Binding& binding, std::ostream* out)
{
    *out << "{" << binding.keyCode << ", 0x" << std::hex << binding.modifiers << std::dec << "}";
}

namespace {

// Each modifier is a bit of its own, so combinations are made with | and compare as plain numbers:
// ctrl | alt is 0x900.
constexpr quint32 ctrl = 0x100;
constexpr quint32 shift = 0x200;
constexpr quint32 alt = 0x800;
constexpr quint32 super = 0x1000;

// Key codes of the combinations below: E, T, K, S, 1, Tab, F4, F9, Delete, Left, Page Up.
constexpr quint32 keyE = 14, keyT = 17, keyK = 40, keyS = 1, key1 = 18, keyTab = 48, keyF4 = 118, keyF9 = 101,
                  keyDelete = 117, keyLeft = 123, keyPageUp = 116;

// The order in which a store is read is not part of what the tests demand, so both sides are
// sorted before they are compared. Duplicates stay in, so a binding reported twice still fails.
std::vector<Binding> sorted(std::vector<Binding> bindings)
{
    // The modifiers have to take part in the order: Super+Tab and Alt+Tab share key code 48, and
    // without them the two could end up in either order on either side. With them Alt (0x800)
    // comes before Super (0x1000).
    std::sort(bindings.begin(), bindings.end(), [](const Binding& a, const Binding& b) {
        return std::tie(a.keyCode, a.modifiers) < std::tie(b.keyCode, b.modifiers);
    });
    return bindings;
}

TEST(DesktopShortcutsTest, BothDesktopsTextsBecomeKeyCodesAndOtherTextIsNone)
{
    // Different names may give the same bit: Primary and Control both mean 0x100, and Super, Mod4
    // and KDE's Meta all mean 0x1000. A text with modifiers alone, an unknown modifier or an
    // unclosed bracket gives no binding at all, rather than one made from the part that could be
    // read.
    const struct {
        const char* text;
        bool kde;
        std::optional<Binding> expected;
    } cases[] = {
        {"<Primary><Alt>t", false, Binding{keyT, ctrl | alt}},
        {"<Control><Shift>E", false, Binding{keyE, ctrl | shift}},
        {"<Super>Left", false, Binding{keyLeft, super}},
        {"<Shift><Super>Page_Up", false, Binding{keyPageUp, shift | super}},
        {"<Mod4>1", false, Binding{key1, super}},
        {"disabled", false, std::nullopt},
        {"", false, std::nullopt},
        {"<Super>", false, std::nullopt},
        {"<Bogus>a", false, std::nullopt},
        {"<Primary", false, std::nullopt},
        {"Super_L", false, std::nullopt},
        {"Meta+Shift+E", true, Binding{keyE, super | shift}},
        {"Ctrl+Alt+Del", true, Binding{keyDelete, ctrl | alt}},
        {"Alt+F4", true, Binding{keyF4, alt}},
        {"Meta+PgUp", true, Binding{keyPageUp, super}},
        {"Meta", true, std::nullopt},
        {"Hyperspace+K", true, std::nullopt},
        {"Ctrl+Media Play", true, std::nullopt},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(c.kde ? parseKde(text) : parseGnome(text), c.expected) << c.text;
    }
}

TEST(DesktopShortcutsTest, GnomeBindingsComeFromEverySchemaAndTheCustomOnes)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The schema defaults supply the values that are read. A list may give several bindings (two
    // for switch-applications) or none ('disabled' or an empty list), and the integer volume-step
    // has to be passed over. The custom schema has no path of its own; its one instance is found
    // through the path listed in custom-keybindings.
    test::writeFileIn(folder, QStringLiteral("test.gschema.xml"), R"(<schemalist>
  <schema id="org.gnome.desktop.wm.keybindings" path="/org/gnome/desktop/wm/keybindings/">
    <key name="switch-applications" type="as"><default>['&lt;Super&gt;Tab', '&lt;Alt&gt;Tab']</default></key>
    <key name="close" type="as"><default>['&lt;Alt&gt;F4']</default></key>
    <key name="minimize" type="as"><default>['disabled']</default></key>
    <key name="maximize" type="as"><default>[]</default></key>
  </schema>
  <schema id="org.gnome.settings-daemon.plugins.media-keys" path="/org/gnome/settings-daemon/plugins/media-keys/">
    <key name="search" type="s"><default>'&lt;Super&gt;s'</default></key>
    <key name="volume-step" type="i"><default>6</default></key>
    <key name="custom-keybindings" type="as">
      <default>['/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/']</default>
    </key>
  </schema>
  <schema id="org.gnome.settings-daemon.plugins.media-keys.custom-keybinding">
    <key name="name" type="s"><default>'&lt;Super&gt;e'</default></key>
    <key name="binding" type="s"><default>'&lt;Primary&gt;&lt;Alt&gt;k'</default></key>
  </schema>
</schemalist>
)");
    // GSettings reads the compiled schema file and not the XML, so this step has to come before
    // gnome(). The tool must be on the PATH; if it can't be started, execute() returns a negative
    // value and the test stops here.
    ASSERT_EQ(QProcess::execute(QStringLiteral("glib-compile-schemas"), {folder.path()}), 0);

    // Only a custom binding's "binding" counts, not its other texts.
    EXPECT_EQ(sorted(gnome(folder.path())), sorted({{keyTab, super}, {keyTab, alt}, {keyF4, alt}, {keyS, super},
                                                    {keyK, ctrl | alt}}));
    EXPECT_TRUE(gnome(folder.filePath(QStringLiteral("missing"))).empty());
}

TEST(DesktopShortcutsTest, KdeGivesEachActiveShortcutAndNotTheDefaults)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // A row holds the active shortcuts, the default ones and a description, separated by commas.
    // Inside the raw string \t stays a backslash and a t, which is how the file separates two
    // active shortcuts, so Expose gives both Ctrl+F9 and Meta+Tab. Kill Window is active as none,
    // so its default Meta+Ctrl+Esc must not turn up.
    test::writeFileIn(home, QStringLiteral("kglobalshortcutsrc"), R"([kwin]
_k_friendly_name=KWin
Expose=Ctrl+F9\tMeta+Tab,Ctrl+F9,Toggle Present Windows (Current desktop)
Kill Window=none,Meta+Ctrl+Esc,Kill a window
Window Close=Alt+F4,Alt+F4,Close Window

[plasmashell]
# a comment
activate task manager entry 1=Meta+1,Meta+1,Activate Task Manager Entry 1
)");
    const std::vector<Binding> expected{{key1, super}, {keyTab, super}, {keyF9, ctrl}, {keyF4, alt}};
    EXPECT_EQ(sorted(kde(home.filePath(QStringLiteral("kglobalshortcutsrc")))), sorted(expected));
    EXPECT_TRUE(kde(home.filePath(QStringLiteral("missing"))).empty());

    // The running desktop decides which store is read.
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    EXPECT_EQ(sorted(current()), sorted(expected));
    // The KDE file is still in place, so an empty result shows that the desktop's name is looked
    // at anew and a store that merely exists is not read.
    qputenv("XDG_CURRENT_DESKTOP", "XFCE");
    EXPECT_TRUE(current().empty());
    // The environment belongs to the whole process, so it is cleared for the tests that follow.
    // The checks above are EXPECTs, which let the test run on to here even when they fail.
    qunsetenv("XDG_CURRENT_DESKTOP");
    qunsetenv("XDG_CONFIG_HOME");
}

} // namespace
} // namespace keldra::desktop_shortcuts
