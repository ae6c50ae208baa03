#include "XvfbDisplay.h"

#include "core/Defaults.h"
#include "platform/hotkeys/X11HotKeys.h"
#include "search/GlobalShortcutStore.h"
#include "search/HotKeyCenter.h"

#include "support/RunTask.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace keldra {
namespace {

using namespace std::chrono_literals;
using Kind = GlobalShortcutRefusal::Kind;

// These names follow the stored modifier bits, not the key caps: the messages expected below print
// cmd as Ctrl, opt as Alt and ctrl as Super. {40, ctrl | cmd} therefore reads "Ctrl+Super+K", and
// a Ctrl+Alt shortcut has to be written cmd | opt.
constexpr quint32 cmd = GlobalShortcut::command;
constexpr quint32 opt = GlobalShortcut::option;
constexpr quint32 shift = GlobalShortcut::shift;
constexpr quint32 ctrl = GlobalShortcut::control;

// Ctrl+Alt+K and Ctrl+Alt+J.
const GlobalShortcut ctrlAltK{40, cmd | opt};
const GlobalShortcut ctrlAltJ{38, cmd | opt};

// A desktop that takes every grab at once and may take one back later, as the portal does.
class LateRefusingBackend final : public HotKeyBackend {
public:
    // An empty Grab means success, the same value the X11 tests compare with. Since this never
    // reports a failure, a refusal can reach the center only through refusedLate, which the test
    // calls itself.
    Grab grab(quint32 id, quint32, quint32) override
    {
        grabbed.insert(id);
        return {};
    }
    void release(quint32 id) override { grabbed.erase(id); }
    // Messages still show letters with this backend, because the fixture's lookup asks its own X11
    // connection and not the backend under test.
    std::optional<QString> keyName(quint32) const override { return std::nullopt; }

    std::set<quint32> grabbed;
};

// Member order matters here: the settings file needs the folder, and the naming connection needs a
// running display. Destruction runs the other way, so the connection closes before its display
// goes.
class GlobalShortcutStoreTest : public ::testing::Test {
protected:
    GlobalShortcutStoreTest()
    {
        // The lookup is static state that outlives the fixture, and the lambda captures this. The
        // destructor must empty it, or a later call would reach a destroyed object. The names
        // member is already set here, since member initializers run before the constructor body.
        GlobalShortcut::layoutKeyName() = [this](quint32 keyCode) { return names->keyName(keyCode); };
    }
    ~GlobalShortcutStoreTest() override { GlobalShortcut::layoutKeyName() = {}; }

    std::unique_ptr<GlobalShortcutStore> makeStore(std::unique_ptr<HotKeyBackend> backend,
                                                   std::vector<SystemShortcut> system = {})
    {
        // The fixture keeps its share of the center so that tests can suspend it, resume it and
        // ask about live grabs behind the store's back.
        center = std::make_shared<HotKeyCenter>(std::move(backend));
        center->onPress = [this](GlobalShortcutSlot slot) { presses.push_back(slot); };
        // The list is captured by value because the store may ask for it long after this
        // function's parameter is gone.
        return std::make_unique<GlobalShortcutStore>(defaults, center, [system] { return system; });
    }

    std::unique_ptr<GlobalShortcutStore> storeOnDisplay()
    {
        std::unique_ptr<X11HotKeys> backend = X11HotKeys::connect(display.name());
        // An ASSERT macro returns without a value, so it cannot be used in a function that returns
        // a store; a failed connection is recorded and the test goes on with a null backend.
        EXPECT_TRUE(backend);
        return makeStore(std::move(backend));
    }

    // Counts all presses since the fixture was built, as the list is never cleared. After one
    // press has arrived, the wait for the next must ask for 2.
    bool pressedSoon(size_t count) { return test::waitUntil([&] { return presses.size() >= count; }, 5s); }

    QTemporaryDir folder;
    Defaults defaults{folder.filePath(QStringLiteral("defaults.json"))};
    test::XvfbDisplay display;
    std::unique_ptr<X11HotKeys> names = X11HotKeys::connect(display.name());
    std::shared_ptr<HotKeyCenter> center;
    std::vector<GlobalShortcutSlot> presses;
};

TEST_F(GlobalShortcutStoreTest, ARecordedShortcutFiresFromTheDisplayWhateverTheLocks)
{
    auto store = storeOnDisplay();
    EXPECT_EQ(store->set(ctrlAltK, GlobalShortcutSlot::search), std::nullopt);
    EXPECT_EQ(store->status(GlobalShortcutSlot::search), GlobalShortcutStatus::set(ctrlAltK));
    // The stored form is compact JSON with the keys in this order, and 2304 is cmd | opt as one
    // number. Changing this text would leave shortcuts already saved by users unreadable.
    EXPECT_EQ(defaults.data(QStringLiteral("keldra.globalShortcut.search")), QByteArray(R"({"keyCode":40,"modifiers":2304})"));
    display.type({test::keyCtrl, test::keyAlt, test::keyK});
    ASSERT_TRUE(pressedSoon(1));
    EXPECT_EQ(presses[0], GlobalShortcutSlot::search);
    EXPECT_NE(center->lastPressTime(), 0u);
    // Caps Lock stays on after this, and X11 reports it as one more modifier. A grab for the bare
    // combination alone would miss the next press.
    display.type({test::keyCapsLock});
    display.type({test::keyCtrl, test::keyAlt, test::keyK});
    EXPECT_TRUE(pressedSoon(2));
    // The same combination again replaces the slot's own grab.
    EXPECT_EQ(store->set(ctrlAltK, GlobalShortcutSlot::search), std::nullopt);
}

TEST_F(GlobalShortcutStoreTest, AGrabAnotherProgramHoldsIsRefusedAndThePreviousShortcutStays)
{
    auto store = storeOnDisplay();
    ASSERT_EQ(store->set(ctrlAltK, GlobalShortcutSlot::search), std::nullopt);
    std::unique_ptr<X11HotKeys> other = X11HotKeys::connect(display.name());
    // A second connection counts as another program to the X server. Its id 9 is its own and has
    // no relation to the store's slots.
    ASSERT_EQ(other->grab(9, ctrlAltJ.keyCode, ctrlAltJ.modifiers), HotKeyBackend::Grab{});
    const std::optional<GlobalShortcutRefusal> refusal = store->set(ctrlAltJ, GlobalShortcutSlot::search);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->kind, Kind::refusedBySystem);
    EXPECT_EQ(refusal->message(ctrlAltJ),
              QStringLiteral("The desktop wouldn't register Ctrl+Alt+J, so it may already be in use. Try another."));
    // The refusal has to leave all three places alone: the status, the saved data and, as the key
    // press below proves, the old grab itself.
    EXPECT_EQ(store->status(GlobalShortcutSlot::search), GlobalShortcutStatus::set(ctrlAltK));
    EXPECT_EQ(GlobalShortcut::fromData(*defaults.data(QStringLiteral("keldra.globalShortcut.search"))), ctrlAltK);
    display.type({test::keyCtrl, test::keyAlt, test::keyK});
    EXPECT_TRUE(pressedSoon(1));
}

TEST_F(GlobalShortcutStoreTest, RegisterSavedChecksTheLiveGrabAfterAResume)
{
    auto store = storeOnDisplay();
    ASSERT_EQ(store->set(ctrlAltK, GlobalShortcutSlot::search), std::nullopt);
    center->suspend();
    display.type({test::keyCtrl, test::keyAlt, test::keyK});
    EXPECT_FALSE(pressedSoon(1));
    // Another program takes the combination while it is released: resuming cannot grab it.
    std::unique_ptr<X11HotKeys> other = X11HotKeys::connect(display.name());
    ASSERT_EQ(other->grab(9, ctrlAltK.keyCode, ctrlAltK.modifiers), HotKeyBackend::Grab{});
    // The result lists the slots that could not be grabbed again, here the one slot in use.
    EXPECT_EQ(center->resume().size(), 1u);
    // The saved shortcut is unchanged, so the status turns unavailable only if this looks at the
    // live grab and not just at the settings.
    store->registerSaved();
    EXPECT_EQ(store->status(GlobalShortcutSlot::search),
              GlobalShortcutStatus::unavailable(ctrlAltK, GlobalShortcutRefusal::of(Kind::refusedBySystem)));
    // Closing the connection makes the X server drop its grabs. The center does not notice by
    // itself, so a further suspend and resume is what tries the combination again.
    other.reset();
    center->suspend();
    EXPECT_TRUE(center->resume().empty());
    store->registerSaved();
    EXPECT_EQ(store->status(GlobalShortcutSlot::search), GlobalShortcutStatus::set(ctrlAltK));
    display.type({test::keyCtrl, test::keyAlt, test::keyK});
    // One press is enough to wait for, as the press typed during the suspension was checked not to
    // have arrived.
    EXPECT_TRUE(pressedSoon(1));
}

TEST_F(GlobalShortcutStoreTest, StartWithoutADisplayLeavesSavedShortcutsUnavailable)
{
    defaults.setData(QStringLiteral("keldra.globalShortcut.search"), ctrlAltK.toData());
    // Text in place of shortcut data: the slot must read as having no shortcut, and start must not
    // erase or convert the value.
    defaults.setString(QStringLiteral("keldra.globalShortcut.create"), QStringLiteral("ctrl+alt+n"));
    auto store = makeStore(nullptr);
    store->start();
    EXPECT_EQ(store->status(GlobalShortcutSlot::search),
              GlobalShortcutStatus::unavailable(ctrlAltK, GlobalShortcutRefusal::failed(-50)));
    EXPECT_EQ(GlobalShortcutRefusal::failed(-50).message(ctrlAltK),
              QStringLiteral("The desktop couldn't register Ctrl+Alt+K (error -50)."));
    EXPECT_EQ(store->status(GlobalShortcutSlot::create), GlobalShortcutStatus::none());
    // The old text stays where it was.
    EXPECT_EQ(defaults.string(QStringLiteral("keldra.globalShortcut.create")), QStringLiteral("ctrl+alt+n"));
    // A saved shortcut that did not register still blocks the other slot.
    const std::optional<GlobalShortcutRefusal> same = store->set(ctrlAltK, GlobalShortcutSlot::create);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->message(ctrlAltK), QStringLiteral("Ctrl+Alt+K is already used for search from anywhere."));
    // Clearing removes the saved entry even though this shortcut was never registered.
    store->clear(GlobalShortcutSlot::search);
    EXPECT_EQ(defaults.data(QStringLiteral("keldra.globalShortcut.search")), std::nullopt);
}

TEST_F(GlobalShortcutStoreTest, ValidationRefusesInOrder)
{
    // No backend is needed because validate applies rules and does not try a grab: {40, opt}
    // passes below, while start without a backend ends in error -50.
    auto store = makeStore(nullptr, {{40, ctrl | cmd}, {2, cmd}});
    struct Case {
        GlobalShortcut shortcut;
        std::optional<QString> message;
    };
    // Reserved combinations match on the exact modifiers. Key 49 with opt | cmd is refused, yet
    // the same key with ctrl | cmd passes. Shift alone is not enough for key 40, whereas opt alone
    // is.
    const std::vector<Case> cases{
        {{40, shift}, QStringLiteral("Add Ctrl, Alt or Super so the shortcut doesn't fire while you type.")},
        {{12, cmd}, QStringLiteral("Ctrl+Q belongs to Quit.")},
        {{53, opt | cmd}, QStringLiteral("Ctrl+Alt+⎋ belongs to Force Quit.")},
        {{48, shift | cmd}, QStringLiteral("Ctrl+Shift+⇥ belongs to the app switcher.")},
        {{43, cmd}, QStringLiteral("Ctrl+, belongs to Settings.")},
        {{49, opt | cmd}, QStringLiteral("Ctrl+Alt+Space belongs to Spotlight.")},
        {{49, ctrl | cmd}, std::nullopt},
        {{40, ctrl | cmd}, QStringLiteral("Ctrl+Super+K is a desktop shortcut. Change it in the desktop's keyboard settings, "
                                          "or choose another.")},
        {{40, opt}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<GlobalShortcutRefusal> refusal = store->validate(c.shortcut, GlobalShortcutSlot::search, {});
        EXPECT_EQ(refusal ? std::optional(refusal->message(c.shortcut)) : std::nullopt, c.message)
            << c.shortcut.keyCode << " " << c.shortcut.modifiers;
    }
    // A key the lookup has no name for falls back to its number.
    EXPECT_EQ(GlobalShortcut::keyName(200), QStringLiteral("Key 200"));
}

TEST_F(GlobalShortcutStoreTest, KeyNamesComeFromTheDisplaysKeyboardMap)
{
    std::unique_ptr<X11HotKeys> backend = X11HotKeys::connect(display.name());
    ASSERT_TRUE(backend);
    EXPECT_EQ(backend->keyName(40), QStringLiteral("K"));
    EXPECT_EQ(backend->keyName(43), QStringLiteral(","));
    // A key without a printable name gives nullopt and not an empty string, which lets the caller
    // choose its own symbol or fallback.
    EXPECT_EQ(backend->keyName(36), std::nullopt);
    EXPECT_EQ(X11HotKeys::connect(":999"), nullptr);
    // Well-formed JSON is not enough: a negative key code is rejected just as text that is no JSON
    // at all.
    EXPECT_EQ(GlobalShortcut::fromData(R"({"keyCode":-1,"modifiers":256})"), std::nullopt);
    EXPECT_EQ(GlobalShortcut::fromData("ctrl+k"), std::nullopt);
}

TEST_F(GlobalShortcutStoreTest, ALateRefusalMakesTheSlotUnavailableAndKeepsItsShortcut)
{
    auto backend = std::make_unique<LateRefusingBackend>();
    // Taken before the move, as the pointer is null afterwards. The reference stays good while the
    // center owns the backend.
    LateRefusingBackend& desktop = *backend;
    auto store = makeStore(std::move(backend));
    std::vector<GlobalShortcutSlot> changed;
    QObject::connect(store.get(), &GlobalShortcutStore::statusChanged, [&](GlobalShortcutSlot slot) { changed.push_back(slot); });
    ASSERT_EQ(store->set(ctrlAltK, GlobalShortcutSlot::search), std::nullopt);
    ASSERT_EQ(store->set(ctrlAltJ, GlobalShortcutSlot::create), std::nullopt);
    // The center gives the backend a way to turn a raw slot id into a title, so a desktop can show
    // the user what the shortcut is for.
    EXPECT_EQ(desktop.describe(global_shortcut_slot::raw(GlobalShortcutSlot::search)),
              global_shortcut_slot::title(GlobalShortcutSlot::search));

    // Drops whatever the two set calls reported, so that the list holds just the signals the
    // refusal causes.
    changed.clear();
    desktop.refusedLate(global_shortcut_slot::raw(GlobalShortcutSlot::search));
    EXPECT_EQ(changed, std::vector<GlobalShortcutSlot>{GlobalShortcutSlot::search});
    EXPECT_EQ(store->status(GlobalShortcutSlot::search),
              GlobalShortcutStatus::unavailable(ctrlAltK, GlobalShortcutRefusal::of(Kind::refusedBySystem)));
    EXPECT_FALSE(center->isLive(GlobalShortcutSlot::search));
    EXPECT_EQ(store->status(GlobalShortcutSlot::create), GlobalShortcutStatus::set(ctrlAltJ));
    // The saved shortcut stays for the next start, and a refusal of an id nobody holds changes nothing.
    EXPECT_EQ(store->shortcut(GlobalShortcutSlot::search), ctrlAltK);
    // The slot is no longer live, so a repeated refusal must not signal again; the count stays at
    // the 1 from the first.
    desktop.refusedLate(global_shortcut_slot::raw(GlobalShortcutSlot::search));
    desktop.refusedLate(99);
    EXPECT_EQ(changed.size(), 1u);
}

} // namespace
} // namespace keldra
