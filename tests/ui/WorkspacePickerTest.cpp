/*
 * Checks the two ways to pick a workspace, a dropdown with its own face and a submenu added to a
 * host menu, along with the colour parsing behind their dots. The dropdown reads and writes its
 * choice through a binding to a local variable in the test, while the submenu reports it through a
 * callback. The tests trigger actions or send key and mouse events, then check the stored id.
 * Drawing is checked by comparing pixels in rendered menus, using points worked out from each
 * row's geometry.
 */
#include "support/RunTask.h"
#include "support/ScreenshotLightAndDark.h"
#include "support/WorkspaceItems.h"
#include "ui/MacWorkspaceDropdown.h"
#include "ui/MacWorkspaceSubmenu.h"
#include "ui/TrailingCheckAction.h"
#include "ui/Palette.h"
#include "ui/WorkspaceColor.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace keldra {
namespace {

WorkspaceItem coloured(const QString& id, const QString& name, std::optional<QString> color)
{
    WorkspaceItem workspace = test::workspace(id, name);
    workspace.color = std::move(color);
    return workspace;
}

TEST(WorkspacePickerTest, ColourTextsReadAsHexRgb)
{
    // Reading is lenient. Outer spaces and a missing "#" are fine, and whatever follows six good
    // digits is ignored. Short text counts as a number, so "#12" is 0x000012, a dark blue. With
    // eight digits the first two are dropped, and text without a usable digit at the start gives
    // black.
    const struct {
        std::optional<QString> text;
        QColor expected;
    } cases[] = {
        {QStringLiteral("#1A2B3C"), QColor(26, 43, 60)},
        {QStringLiteral("  1a2b3c \n"), QColor(26, 43, 60)},
        {QStringLiteral("   "), QColor(0, 0, 0)},
        {QStringLiteral("#zz1122"), QColor(0, 0, 0)},
        {QStringLiteral("#12"), QColor(0, 0, 0x12)},
        {QStringLiteral("#FF1A2B3C"), QColor(26, 43, 60)},
        {QStringLiteral("#1A2B3Cxyz"), QColor(26, 43, 60)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(workspaceColor(c.text), c.expected) << c.text->toStdString();
    // No colour and a null string give the faint ink, unlike the string of spaces above, which
    // gives black.
    EXPECT_EQ(workspaceColor(std::nullopt), Palette::faintInk());
    EXPECT_EQ(workspaceColor(QString()), Palette::faintInk());
}

TEST(WorkspacePickerTest, TheSubmenuOffersEachNamedWorkspaceOnce)
{
    // Only w1 and w6 remain. w2 and w3 repeat "Launch" once spaces and case are ignored, w4 is
    // named like its own id, and w5 has a blank name. The first of several equal names wins.
    MacWorkspaceSubmenu submenu{{coloured("w1", "Launch", "#16A34A"), test::workspace("w2", " launch "),
                                 test::workspace("w3", "LAUNCH"), test::workspace("w4", "w4"),
                                 test::workspace("w5", "  "), test::workspace("w6", "Hiring")},
                                std::nullopt, {}};
    QStringList ids;
    for (const WorkspaceItem& workspace : submenu.menuWorkspaces())
        ids << workspace.id;
    EXPECT_EQ(ids, (QStringList{"w1", "w6"}));

    // The outer optional tells whether the callback ran at all; the inner one is the id it passed,
    // which may itself be absent.
    std::optional<std::optional<QString>> chosen;
    submenu.onSelect = [&](std::optional<QString> id) { chosen = id; };
    QMenu menu;
    QMenu* added = submenu.addTo(menu);
    QStringList entries;
    for (QAction* action : added->actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(entries, (QStringList{"No Workspace", "-", "Launch", "Hiring"}));
    // Index 2 is the first workspace, after "No Workspace" and the divider.
    const auto* launch = qobject_cast<TrailingCheckAction*>(added->actions()[2]);
    ASSERT_NE(launch, nullptr);
    EXPECT_EQ(launch->lead()->colour, QColor(0x16, 0xA3, 0x4A));
    EXPECT_FALSE(launch->isChecked());
    added->actions()[2]->trigger();
    EXPECT_EQ(chosen, std::optional<std::optional<QString>>(QStringLiteral("w1")));

    MacWorkspaceSubmenu unnamed{{test::workspace("w4", "w4")}, std::nullopt, {}};
    QMenu bare;
    // With no named workspace left, the divider goes too, and a single entry remains.
    EXPECT_EQ(unnamed.addTo(bare)->actions().size(), 1);
}

TEST(WorkspacePickerTest, TheDropdownFaceFollowsTheStoredIdAndTheLookup)
{
    std::optional<QString> selected = QStringLiteral("gone");
    // The binding refers to the local variable, so it must outlive the dropdown.
    MacWorkspaceDropdown dropdown({coloured("w1", "Launch", "#1A2B3C")},
                                  Binding<std::optional<QString>>{[&] { return selected; },
                                                                  [&](std::optional<QString> id) { selected = id; }},
                                  120);
    // An id no workspace has reads "All Spaces", yet in the chosen colours, and ticks nothing.
    EXPECT_EQ(dropdown.labelText(), "All Spaces");
    EXPECT_TRUE(dropdown.styleSheet().contains(Palette::accent().name(QColor::HexArgb)));
    QMenu menu;
    dropdown.buildMenu(menu);
    for (QAction* action : menu.actions())
        EXPECT_FALSE(action->isChecked()) << action->text().toStdString();

    // Writing the variable directly tells the dropdown nothing, so refresh has to follow. A choice
    // made through the menu, further down, updates the face without it.
    selected = std::nullopt;
    dropdown.refresh();
    EXPECT_FALSE(dropdown.styleSheet().contains(Palette::accent().name(QColor::HexArgb)));
    test::screenshotsLightAndDark(dropdown, QStringLiteral("workspace-dropdown-all"));
    // The only workspace is the last entry, so back() is "Launch".
    menu.actions().back()->trigger();
    EXPECT_EQ(selected, QString("w1"));
    EXPECT_EQ(dropdown.labelText(), "Launch");
    dropdown.adjustSize();
    const test::LightAndDark face = test::screenshotsLightAndDark(dropdown, QStringLiteral("workspace-dropdown-chosen"));
    // The face ends in the down chevron, drawn after the name.
    for (const QImage& shot : {face.light, face.dark}) {
        // The chevron's box is 9 points square, 8 points in from the right edge and centred in
        // height. Its own top left pixel serves as the background colour, so one differing pixel
        // proves that something is drawn there.
        const QRect chevron(shot.width() - 8 - 9, (shot.height() - 9) / 2, 9, 9);
        EXPECT_GT(test::pixelsUnlike(shot, chevron, shot.pixelColor(chevron.topLeft())), 0);
    }
}

// The chosen entry ends its row in the check-mark symbol; the others have none. The keys still
// walk and choose the rows, and assistive tools read each as a menu item with its checked state.
TEST(WorkspacePickerTest, TheChosenEntryEndsInACheckMark)
{
    std::optional<QString> selected = QStringLiteral("w2");
    MacWorkspaceDropdown dropdown({coloured("w1", "Launch", "#16A34A"), coloured("w2", "Hiring", "#5A7BCF")},
                                  Binding<std::optional<QString>>{[&] { return selected; },
                                                                  [&](std::optional<QString> id) { selected = id; }},
                                  120);
    QMenu menu;
    dropdown.buildMenu(menu);
    // popup returns at once, unlike exec, so the test can go on to drive the open menu.
    menu.popup(QPoint(0, 0));
    ASSERT_TRUE(test::waitUntil([&] { return menu.isVisible(); }));

    const struct {
        const char* name;
        bool checked;
    } rows[] = {{"All Spaces", false}, {"Launch", false}, {"Hiring", true}};
    QList<QAction*> entries = menu.actions();
    // Without the dividers, the entries line up with the rows table by index.
    entries.removeIf([](QAction* action) { return action->isSeparator(); });
    ASSERT_EQ(entries.size(), std::size(rows));
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&menu);
    ASSERT_NE(read, nullptr);
    const QImage shot = menu.grab().toImage();
    for (std::size_t index = 0; index < std::size(rows); ++index) {
        SCOPED_TRACE(rows[index].name);
        // The accessible children are counted with the divider among them, so the index comes from
        // the menu's full action list and not from the filtered one.
        QAccessibleInterface* item = read->child(int(menu.actions().indexOf(entries[index])));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->role(), QAccessible::MenuItem);
        EXPECT_EQ(item->text(QAccessible::Name), QString::fromUtf8(rows[index].name));
        EXPECT_EQ(item->state().checked, rows[index].checked);
        const QRect row = menu.actionGeometry(entries[index]);
        // The mark's 12 points before the row's 8-point end, inside the menu's frame.
        const QRect end(row.right() + 1 - 8 - 12, row.top() + 1, 12, row.height() - 2);
        // The background is sampled at the row's left edge, halfway down, so the chosen row is
        // compared with its own fill.
        EXPECT_EQ(test::pixelsUnlike(shot, end, shot.pixelColor(row.left() + 1, row.center().y())) > 0, rows[index].checked);
    }

    const auto press = [&](Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&menu, &event);
    };
    // The first press lands on "All Spaces", the second on "Launch".
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    EXPECT_EQ(menu.activeAction(), entries[1]) << "the keys pass the divider";
    press(Qt::Key_Return);
    EXPECT_EQ(selected, QString("w1"));

    // The pointer reaches the menu through a row, so hovering highlights it and a click chooses it.
    menu.popup(QPoint(0, 0));
    ASSERT_TRUE(test::waitUntil([&] { return menu.isVisible(); }));
    const QPoint hiring = menu.actionGeometry(entries[2]).center();
    EXPECT_EQ(menu.childAt(hiring), nullptr) << "the row leaves the pointer to the menu";
    // A move has no button that caused it, and a release lists no buttons as held because the left
    // one is already up.
    const auto mouse = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        const QPointF global = menu.mapToGlobal(QPointF(hiring));
        QMouseEvent event(type, QPointF(hiring), global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(&menu, &event);
    };
    // The move makes the row active before the press and release choose it.
    mouse(QEvent::MouseMove, Qt::NoButton);
    EXPECT_EQ(menu.activeAction(), entries[2]);
    mouse(QEvent::MouseButtonPress, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, Qt::NoButton);
    EXPECT_EQ(selected, QString("w2"));
}

// The span, in points, of a row's pixels in the dot's own colour: the dot's diameter.
int dotSpan(const QImage& shot, const QRect& row, const QColor& dot)
{
    // Row geometry is in points and the image in device pixels, so the bounds are scaled up here
    // and the span is scaled back at the end.
    const qreal scale = shot.devicePixelRatio();
    // Left starts past right, so a row without a matching pixel keeps left above right and returns
    // 0.
    int left = shot.width(), right = -1;
    for (int y = int(row.top() * scale); y <= int(row.bottom() * scale); ++y) {
        for (int x = int(row.left() * scale); x <= int(row.right() * scale); ++x) {
            // Only an exact match counts, which leaves out the rim pixels that blend into the row.
            if (shot.pixelColor(x, y).rgb() == dot.rgb()) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    // Both ends are included, hence the + 1: at scale 2, pixels 20 to 39 are 20 pixels, or 10
    // points.
    return right < left ? 0 : qRound((right - left + 1) / scale);
}

// The menu in both appearances: every entry draws its text, and each workspace's entry its dot,
// `dotSide` points across.
void expectEntriesDrawn(QMenu& menu, const QString& name, int dotSide)
{
    // Titles missing from this map, such as "All Spaces", are checked for drawn text only.
    const std::map<QString, QColor> dots{{QStringLiteral("Launch"), QColor(0x16, 0xA3, 0x4A)},
                                         {QStringLiteral("Hiring"), QColor(0x5A, 0x7B, 0xCF)}};
    const test::LightAndDark shots = test::screenshotsLightAndDark(menu, name);
    // Every drawn row gets the width it asks for, so no title is cut.
    for (const QWidget* row : menu.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (row->isVisible())
            EXPECT_GE(row->width(), row->sizeHint().width()) << name.toStdString();
    }
    EXPECT_TRUE(test::drawnInLightAndDark(shots)) << name.toStdString();
    for (const QImage& shot : {shots.light, shots.dark}) {
        for (QAction* action : menu.actions()) {
            if (action->isSeparator())
                continue;
            const QRect row = menu.actionGeometry(action);
            // Only the part before a tab is the title; the map lookup needs it without what
            // follows.
            const QString title = action->text().section(u'\t', 0, 0);
            const std::string entry = name.toStdString() + ": " + title.toStdString();
            // The row's corner pixel stands for its background, so any difference means the entry
            // drew something.
            EXPECT_GT(test::pixelsUnlike(shot, row, shot.pixelColor(row.topLeft())), 0) << entry;
            if (const auto dot = dots.find(title); dot != dots.end()) {
                // If fewer pixels differ from the dot's colour than the row holds, at least one
                // matches it.
                EXPECT_LT(test::pixelsUnlike(shot, row, dot->second), row.width() * row.height()) << entry << " shows its dot";
                // The dot's own colour fills all but its rim, which blends into the row.
                EXPECT_EQ(dotSpan(shot, row, dot->second), dotSide - 2) << entry;
            }
        }
    }
}

TEST(WorkspacePickerTest, MenuScreenshots)
{
    std::optional<QString> selected = QStringLiteral("w2");
    // The setter drops what it is given, as this test only looks at the menu and chooses nothing.
    MacWorkspaceDropdown dropdown({coloured("w1", "Launch", "#16A34A"), coloured("w2", "Hiring", "#5A7BCF")},
                                  Binding<std::optional<QString>>{[&] { return selected; }, [](auto) {}}, 120);
    QMenu menu;
    dropdown.buildMenu(menu);
    // The menu is never popped up here, so it is given its size before its rows are measured.
    menu.adjustSize();
    expectEntriesDrawn(menu, QStringLiteral("workspace-dropdown-menu"), 8);
    // The long third name tests that rows grow with their titles; it has no colour in the map, so
    // its dot is not measured.
    MacWorkspaceSubmenu submenu{{coloured("w1", "Launch", "#16A34A"), coloured("w2", "Hiring", "#5A7BCF"),
                                 coloured("w3", "Product launch review", "#B85520")},
                                QStringLiteral("w1"), {}};
    QMenu host;
    QMenu* added = submenu.addTo(host);
    added->adjustSize();
    expectEntriesDrawn(*added, QStringLiteral("workspace-submenu"), 12);
    // The current workspace is the checked entry, its mark at the row's end; the others are not.
    QList<bool> checked;
    // The list includes "No Workspace" and the divider, so the checked w1 is at index 2.
    for (QAction* action : added->actions())
        checked << action->isChecked();
    EXPECT_EQ(checked, (QList<bool>{false, false, true, false, false}));
}

} // namespace
} // namespace keldra
