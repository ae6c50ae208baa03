#include "api/catalog/EmailEndpoints.h"
#include "api/models/AssetKindDefinition.h"
#include "app/AccountState.h"
#include "audio/FakeAudioHardware.h"
#include "email/EmailLabels.h"
#include "launcher/LauncherAppState.h"
#include "launcher/LauncherController.h"
#include "launcher/views/LauncherCreateTile.h"
#include "launcher/views/LauncherCreateView.h"
#include "launcher/views/LauncherFilterRow.h"
#include "launcher/views/LauncherHighlight.h"
#include "launcher/views/LauncherImportView.h"
#include "launcher/views/LauncherModeMenuLayer.h"
#include "launcher/views/LauncherPanel.h"
#include "launcher/views/LauncherRowStagger.h"
#include "launcher/views/LauncherSearchRows.h"
#include "launcher/views/LauncherSearchView.h"
#include "recording/views/MacMicrophoneMenu.h"
#include "search/EmailSearchController.h"
#include "search/HotKeyCenter.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "support/EndAnimations.h"
#include "support/RunTask.h"
#include "support/Screenshot.h"
#include "support/SplitRemoteLog.h"
#include "support/TestBackend.h"
#include "ui/AccessibilityHiding.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/MotionPreference.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <SQLiteCpp/Database.h>

#include <QAbstractButton>
#include <QApplication>
#include <QAccessible>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QToolButton>
#include <QTest>

#include <numbers>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

MacBrowseCatalog catalog()
{
    MacBrowseCatalog catalog;
    catalog.items.emplace_back(MacSearchResult::Kind::thread, QStringLiteral("t1"), QStringLiteral("Quarterly planning"),
                               QStringLiteral("Budget and hiring"), QString(), Timestamp{});
    catalog.items.emplace_back(MacSearchResult::Kind::memory, QStringLiteral("m1"), QStringLiteral("Planning sync"),
                               QStringLiteral("Meeting with Sam"), QString(), Timestamp{});
    catalog.items.emplace_back(MacSearchResult::Kind::document, QStringLiteral("d1"), QStringLiteral("Hiring brief"),
                               QString(), QString(), Timestamp{});
    return catalog;
}

// Six plans of each of four kinds: enough rows for a list taller than its ceiling.
MacBrowseCatalog plansOfFourKinds()
{
    MacBrowseCatalog many;
    for (const MacSearchResult::Kind kind : {MacSearchResult::Kind::thread, MacSearchResult::Kind::memory,
                                             MacSearchResult::Kind::chat, MacSearchResult::Kind::task}) {
        for (int i = 0; i < 6; ++i)
            many.items.emplace_back(kind, QStringLiteral("%1-%2").arg(int(kind)).arg(i), QStringLiteral("Plan %1").arg(i),
                                    QString(), QString(), Timestamp{});
    }
    return many;
}

// What Search hands the remote log under its category, installed for the life of one test.
class SearchEventLog final : public SplitRemoteLog {
public:
    struct Entry {
        Level level;
        QString name;
        QMap<QString, QString> properties;

        bool operator==(const Entry&) const = default;
    };

    static std::shared_ptr<SearchEventLog> installed()
    {
        auto log = std::make_shared<SearchEventLog>();
        RemoteLog::install(log);
        return log;
    }
    ~SearchEventLog() override = default;

    void fielded(Level level, const QString& message, const QString& category,
                 const QMap<QString, QString>& keyValues) override
    {
        if (category == QLatin1String("Search"))
            entries.push_back({level, message, keyValues});
    }

    std::vector<Entry> entries;
};

SearchEventLog::Entry searchEvent(const char* name, QMap<QString, QString> properties)
{
    return {RemoteLog::Level::info, QString::fromLatin1(name), std::move(properties)};
}

class LauncherPanelTest : public ::testing::Test {
protected:
    LauncherPanelTest()
    {
        launcher.isSignedIn = [this] { return signedIn; };
        launcher.searchCatalogCache = std::make_shared<const MacBrowseCatalog>(catalog());
        launcher.presenter = &presenter;
    }
    ~LauncherPanelTest() override { Appearance::shared().setOverride(std::nullopt); }

    LauncherPanel& panel() { return *presenter.panel(); }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &panel(), Qt::Key(key), modifiers);
    }
    QLineEdit* field() { return panel().content()->findChild<QLineEdit*>(); }

    bool signedIn = true;
    LauncherController launcher;
    std::vector<std::function<void()>> orderOuts;
    LauncherPanelPresenter presenter{launcher, LauncherServices{},
                                     [this](std::chrono::milliseconds, QObject*, std::function<void()> step) {
                                         orderOuts.push_back(std::move(step));
                                     }};
};

TEST(LauncherPanelFrame, ThePanelSitsCentredA22ndOfTheWayDown)
{
    const struct {
        QRect available;
        QRect frame;
    } cases[] = {
        {QRect(0, 0, 1440, 900), QRect(380, 178, 680, 580)},
        {QRect(0, 27, 1920, 1053), QRect(620, 239, 680, 580)},
        {QRect(1920, 0, 1281, 1000), QRect(2221, 200, 680, 580)},
        {QRect(-1280, 100, 1280, 720), QRect(-980, 238, 680, 580)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LauncherPanelPresenter::frame(c.available), c.frame) << c.available.x() << "," << c.available.y();
}

TEST(LauncherPanelOpacity, TheCardIsOpaqueWhenTheDesktopAsksOrCannotBlend)
{
    EXPECT_DOUBLE_EQ(LauncherPanel::cardOpacity(false, false, true), 0.9);
    EXPECT_DOUBLE_EQ(LauncherPanel::cardOpacity(true, false, true), 1.0);
    EXPECT_DOUBLE_EQ(LauncherPanel::cardOpacity(false, true, true), 1.0);
    EXPECT_DOUBLE_EQ(LauncherPanel::cardOpacity(false, false, false), 1.0);
}

// What XDG_ACTIVATION_TOKEN holds each time the launcher's window shows.
class ShownTokens : public QObject {
public:
    ShownTokens() { qApp->installEventFilter(this); }
    QByteArrayList seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() && watched->property(LauncherPanel::panelProperty).toBool())
            seen.append(qgetenv("XDG_ACTIVATION_TOKEN"));
        return false;
    }
};

// Under Wayland the panel takes the focus with the press's activation token, which Qt's Wayland
// plugin reads from the environment as the window shows and activates. A token serves one showing
// and never stays behind for a program started later.
// The shadows lie beside the card's shape, not under it: 12 % black just below its bottom, fading
// to nothing within the room kept for them.
TEST(LauncherPanelShadow, TheCardsShadowsLieBesideItsShape)
{
    const QSize card(640, 200);
    const QImage& shadow = LauncherPanel::cardShadow(card, 1);
    const int margin = LauncherPanel::shadowMargin;
    ASSERT_EQ(shadow.size(), card + QSize(2 * margin, 2 * margin));
    const int middle = margin + card.width() / 2;
    const struct {
        const char* where;
        QPoint at;
        double alpha;
    } points[] = {
        {"inside", {middle, margin + card.height() / 2}, 0},
        {"just below", {middle, margin + card.height() + 2}, 0.12},
        {"beyond its spread", {middle, margin + card.height() + margin - 1}, 0},
        {"beside, far out", {1, margin + card.height() / 2}, 0},
    };
    for (const auto& point : points)
        EXPECT_NEAR(shadow.pixelColor(point.at).alphaF(), point.alpha, 0.015) << point.where;
    EXPECT_GT(shadow.pixelColor(margin - 2, margin + card.height() / 2).alphaF(), 0) << "beside";
}

TEST(LauncherPanelActivationToken, ThePressesTokenIsSetWhileThePanelShowsAndServesOneShowing)
{
    HotKeyCenter center;
    LauncherController launcher;
    launcher.isSignedIn = [] { return true; };
    launcher.searchCatalogCache = std::make_shared<const MacBrowseCatalog>(catalog());
    LauncherServices services;
    services.activationToken = [&center] { return center.takeActivationToken(); };
    std::vector<std::function<void()>> orderOuts;
    LauncherPanelPresenter presenter(launcher, services, [&](std::chrono::milliseconds, QObject*, std::function<void()> step) {
        orderOuts.push_back(std::move(step));
    });
    launcher.presenter = &presenter;
    center.onPress = [&](GlobalShortcutSlot) { launcher.present(LauncherMode::search); };
    ShownTokens tokens;

    center.press(GlobalShortcutSlot::search, HotKeyPress{0, QStringLiteral("tok-1")});
    EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"));
    launcher.dismiss(LauncherDismissReason::cancel);
    orderOuts.back()();
    // Summoned again from the main window: no press, so no token.
    launcher.present(LauncherMode::search);
    EXPECT_EQ(tokens.seen, (QByteArrayList{"tok-1", ""}));
}

// The card reads as one modal group named by the mode it shows, also while it closes, and by the
// sign-in row while nobody is signed in.
TEST_F(LauncherPanelTest, TheCardReadsAsAModalGroupNamedByItsMode)
{
    const struct {
        bool signedIn;
        LauncherMode mode;
        const char* name;
    } cases[] = {{true, LauncherMode::search, "Search"},
                 {true, LauncherMode::create, "Create New"},
                 {true, LauncherMode::importFile, "Import"},
                 {false, LauncherMode::search, "Sign in to Keldra"}};
    for (const auto& c : cases) {
        signedIn = c.signedIn;
        launcher.present(c.mode);
        QAccessibleInterface* card = QAccessible::queryAccessibleInterface(panel().card());
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->role(), QAccessible::Grouping) << c.name;
        EXPECT_TRUE(card->state().modal) << c.name;
        EXPECT_EQ(card->text(QAccessible::Name), QString::fromLatin1(c.name));
        launcher.dismiss(LauncherDismissReason::cancel);
        EXPECT_EQ(card->text(QAccessible::Name), QString::fromLatin1(c.name)) << "closing";
        for (auto& step : orderOuts)
            step();
        orderOuts.clear();
    }
}

TEST_F(LauncherPanelTest, OnlyTheLastHideOrdersThePanelOutAndAShowKeepsItUp)
{
    launcher.present(LauncherMode::search);
    ASSERT_TRUE(panel().isVisible());
    launcher.dismiss(LauncherDismissReason::cancel);
    launcher.present(LauncherMode::search);
    ASSERT_EQ(orderOuts.size(), 1u);
    orderOuts[0]();
    EXPECT_TRUE(panel().isVisible());

    launcher.dismiss(LauncherDismissReason::cancel);
    launcher.present(LauncherMode::create);
    launcher.dismiss(LauncherDismissReason::cancel);
    orderOuts[1]();
    EXPECT_TRUE(panel().isVisible());
    orderOuts[2]();
    EXPECT_FALSE(panel().isVisible());
}

// A showing keeps the search view only while nothing was changed in it; whatever was typed,
// scoped or shown to an earlier account never comes back.
TEST_F(LauncherPanelTest, AShowingStartsOverInTheUntouchedViewAndInANewOneOtherwise)
{
    const auto showAgain = [&](LauncherDismissReason reason = LauncherDismissReason::cancel,
                               std::optional<MacSearchScope> requested = std::nullopt) {
        launcher.dismiss(reason);
        for (auto& step : orderOuts)
            step();
        orderOuts.clear();
        if (requested)
            launcher.requestScope(*requested);
        launcher.present(LauncherMode::search);
        return qobject_cast<LauncherSearchView*>(panel().content());
    };
    launcher.present(LauncherMode::search);
    QPointer<LauncherSearchView> shown = qobject_cast<LauncherSearchView*>(panel().content());
    ASSERT_NE(shown, nullptr);
    const std::shared_ptr<const MacBrowseCatalog> newer = std::make_shared<const MacBrowseCatalog>(catalog());
    launcher.searchCatalogCache = newer;
    EXPECT_EQ(showAgain(), shown.data());
    EXPECT_EQ(&shown->model().catalog(), newer.get()) << "the view starting over reads the newer catalogue";

    field()->setText(QStringLiteral("quar"));
    field()->clear();
    LauncherSearchView* typed = showAgain();
    EXPECT_TRUE(shown.isNull());
    shown = typed;

    shown->model().setScope(MacSearchScope::threads);
    LauncherSearchView* scoped = showAgain();
    EXPECT_TRUE(shown.isNull());
    EXPECT_EQ(scoped->model().scope(), MacSearchScope::all);
    shown = scoped;

    EXPECT_EQ(showAgain(LauncherDismissReason::cancel, MacSearchScope::memories), shown.data());
    EXPECT_EQ(shown->model().scope(), MacSearchScope::memories) << "a requested scope applies as in a new view";

    shown = showAgain();
    ASSERT_NE(shown, nullptr);
    shown = showAgain();
    LauncherSearchView* afterSignOut = showAgain(LauncherDismissReason::signedOut);
    EXPECT_TRUE(shown.isNull());
    EXPECT_TRUE(afterSignOut->model().catalog().items.empty());
    EXPECT_TRUE(field()->text().isEmpty());
}

// The resting card is copied from a picture of its shape over what lies beneath it: the window
// shows what the panel's clear fill with the shape blended over it would, both in a store that
// keeps old pixels and in one cleared first, also once the card changed size or look.
TEST_F(LauncherPanelTest, TheRestingCardShowsItsShapeOverTheClearPanel)
{
    launcher.present(LauncherMode::search);
    endAnimations(panel());
    QWidget& card = *panel().card();
    const auto directly = [&](QImage::Format format) {
        QImage shape(card.size(), QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        QPainter drawing(&shape);
        drawing.setRenderHint(QPainter::Antialiasing);
        QPainterPath outline;
        outline.addRoundedRect(QRectF(shape.rect()).adjusted(0.25, 0.25, -0.25, -0.25), 26, 26);
        QColor surface = Palette::panelBackground();
        surface.setAlphaF(panel().surfaceOpacity());
        QColor border = Palette::border();
        border.setAlphaF(0.6);
        drawing.fillPath(outline, surface);
        drawing.setPen(QPen(border, 0.5));
        drawing.drawPath(outline);
        drawing.end();
        QImage window(LauncherPanel::size, format);
        QPainter onto(&window);
        onto.setCompositionMode(QPainter::CompositionMode_Source);
        onto.fillRect(window.rect(), Qt::transparent);
        onto.setCompositionMode(QPainter::CompositionMode_SourceOver);
        onto.drawImage(card.pos() - QPoint(LauncherPanel::shadowMargin, LauncherPanel::shadowMargin), LauncherPanel::cardShadow(card.size(), 1));
        onto.drawImage(card.pos(), shape);
        return window;
    };
    // Each store starts with what an earlier frame left, which nothing may show through.
    const auto shown = [&](QImage::Format format) {
        QImage window(LauncherPanel::size, format);
        window.fill(QColor(200, 30, 60));
        if (window.hasAlphaChannel())
            window.fill(Qt::transparent);
        panel().render(&window, QPoint(), QRegion(), QWidget::DrawChildren);
        return window;
    };
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"at rest", [] {}},
        {"shorter", [&] { card.setFixedHeight(card.height() - 40); }},
        {"dark", [&] { Appearance::shared().setOverride(true); }},
    };
    for (const auto& [name, change] : changes) {
        change();
        endAnimations(panel());
        panel().content()->hide();
        for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
            EXPECT_EQ(shown(format), directly(format)) << name << " " << format;
            EXPECT_EQ(shown(format), directly(format)) << name << " " << format << ", copied again";
        }
        // The card's surface is the surface colour, seen through as far as the card's opacity lets.
        const QColor surface = QRgb(std::string_view(name) == "dark" ? 0x24201D : 0xFBF6F4);
        const QColor middle = shown(QImage::Format_ARGB32).pixelColor(card.geometry().center());
        EXPECT_NEAR(middle.alphaF(), panel().surfaceOpacity(), 0.01) << name;
        for (const auto& [got, wanted] : {std::pair{middle.red(), surface.red()}, std::pair{middle.green(), surface.green()},
                                          std::pair{middle.blue(), surface.blue()}})
            EXPECT_NEAR(got, wanted, 2) << name;
    }
}

// Scope changes, document types and opened item rows reach the remote log as Search's events with
// their properties; the same scope again, another filter alone and Return on no row report nothing.
TEST_F(LauncherPanelTest, SearchReportsScopesDocumentTypesAndOpenedItems)
{
    const std::shared_ptr<SearchEventLog> log = SearchEventLog::installed();
    const auto uninstall = qScopeGuard([] { RemoteLog::install(nullptr); });
    launcher.present(LauncherMode::search);
    auto* search = qobject_cast<LauncherSearchView*>(panel().content());
    ASSERT_NE(search, nullptr);
    MacSearchModel& model = search->model();

    model.setScope(MacSearchScope::all);
    MacSearchFilters filters;
    filters.documentType = QStringLiteral("memo");
    model.setFilters(filters);
    filters.favoritesOnly = true;
    model.setFilters(filters);
    model.setScope(MacSearchScope::threads);
    model.setScope(MacSearchScope::threads);
    filters = MacSearchFilters::none();
    filters.documentType = QStringLiteral("memo");
    model.setFilters(filters);
    model.setFilters(MacSearchFilters::none());

    const auto* rows = static_cast<LauncherSearchRows*>(search->list()->model());
    field()->setText(QStringLiteral("zzzz"));
    ASSERT_TRUE(waitUntil([&] { return rows->selectableCount() == 0; }));
    press(Qt::Key_Return);
    EXPECT_EQ(launcher.mode(), LauncherMode::search);
    field()->clear();
    ASSERT_TRUE(waitUntil([&] { return rows->selectableCount() > 0; }));
    press(Qt::Key_Return);
    EXPECT_EQ(launcher.mode(), LauncherMode::hidden);

    EXPECT_EQ(log->entries, (std::vector<SearchEventLog::Entry>{
                                searchEvent("search_asset_type_selected", {{"assetType", "memo"}}),
                                searchEvent("search_asset_type_selected", {{"assetType", "any"}}),
                                searchEvent("search_scope_selected", {{"scope", "threads"}}),
                                searchEvent("search_asset_type_selected", {{"assetType", "memo"}}),
                                searchEvent("search_asset_type_selected", {{"assetType", "any"}}),
                                searchEvent("search_result_opened", {{"scope", "threads"}, {"kind", "thread"}}),
                            }));
}

// Item rows, section titles and actions are drawn once and then copied: a line is drawn again
// when what it shows changes.
TEST_F(LauncherPanelTest, AnItemRowIsDrawnAgainOnlyWhenWhatItShowsChanges)
{
    launcher.present(LauncherMode::search);
    auto* search = qobject_cast<LauncherSearchView*>(panel().content());
    ASSERT_NE(search, nullptr);
    const auto drawn = [&] {
        // The rows' entrance ends first: while it runs a row is not yet drawn at all.
        endAnimations(panel());
        return search->list()->viewport()->grab().toImage();
    };
    const auto show = [&](MacBrowseCatalog shown) {
        search->model().setCatalog(std::move(shown));
        search->model().refreshLocalSections();
        // The list lays its rows out again after the events of the change.
        QCoreApplication::processEvents();
    };
    const QImage first = drawn();
    EXPECT_EQ(drawn(), first);
    MacBrowseCatalog renamed = catalog();
    renamed.items[0].title = QStringLiteral("Quarterly planning, renamed");
    show(renamed);
    EXPECT_NE(drawn(), first);
    show(catalog());
    EXPECT_EQ(drawn(), first);
}

// The system's time zone is read again at each paint of the list: a date a row shows follows a
// change of zone while the launcher stays open.
TEST_F(LauncherPanelTest, ARowsDateFollowsTheSystemsZoneFromOnePaintToTheNext)
{
    const QByteArray zone = qgetenv("TZ");
    const auto restore = qScopeGuard([&] { qputenv("TZ", zone); });
    qputenv("TZ", "UTC");
    MacBrowseCatalog dated = catalog();
    // 23:30 on the 1st of March 2025 in UTC, the 2nd fourteen hours east.
    dated.items[0].date = Timestamp{} + std::chrono::seconds(1'740'871'800);
    launcher.searchCatalogCache = std::make_shared<const MacBrowseCatalog>(std::move(dated));
    launcher.present(LauncherMode::search);
    auto* search = qobject_cast<LauncherSearchView*>(panel().content());
    ASSERT_NE(search, nullptr);
    const auto drawn = [&] {
        endAnimations(panel());
        return search->list()->viewport()->grab().toImage();
    };
    const QImage inUtc = drawn();
    EXPECT_EQ(drawn(), inUtc);
    qputenv("TZ", "UTC+14:00");
    EXPECT_NE(drawn(), inUtc);
    qputenv("TZ", "UTC");
    EXPECT_EQ(drawn(), inUtc);
}

TEST_F(LauncherPanelTest, ThePanelsKeysReachTheControllerAndTheMode)
{
    launcher.present(LauncherMode::search);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel()));
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        LauncherMode mode;
        std::optional<MacSearchScope> scope;
    } cases[] = {
        {Qt::Key_N, Qt::ControlModifier, LauncherMode::create, std::nullopt},
        {Qt::Key_K, Qt::ControlModifier, LauncherMode::search, MacSearchScope::all},
        {Qt::Key_Tab, Qt::NoModifier, LauncherMode::search, MacSearchScope::threads},
        {Qt::Key_Backtab, Qt::ShiftModifier, LauncherMode::search, MacSearchScope::all},
        {Qt::Key_3, Qt::ControlModifier, LauncherMode::search, MacSearchScope::memories},
        {Qt::Key_F, Qt::ControlModifier, LauncherMode::search, MacSearchScope::memories},
        {Qt::Key_Escape, Qt::NoModifier, LauncherMode::hidden, std::nullopt},
    };
    for (const auto& c : cases) {
        press(c.key, c.modifiers);
        QCoreApplication::processEvents();
        EXPECT_EQ(launcher.mode(), c.mode) << c.key;
        if (c.scope) {
            auto* search = qobject_cast<LauncherSearchView*>(panel().content());
            ASSERT_NE(search, nullptr) << c.key;
            EXPECT_EQ(search->model().scope(), *c.scope) << c.key;
        }
    }
}

// Ctrl and a digit picks a scope in Search; Create New and Import have none, and the key goes on to
// the focused control.
TEST_F(LauncherPanelTest, CtrlAndADigitGoOnWhereThereAreNoScopes)
{
    struct KeysReaching : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_3)
                ++count;
            return false;
        }
    };
    const struct {
        LauncherMode mode;
        int reaching;
    } cases[] = {{LauncherMode::search, 0}, {LauncherMode::create, 1}, {LauncherMode::importFile, 1}};
    for (const auto& c : cases) {
        launcher.present(c.mode);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&panel()));
        QWidget* focus = QApplication::focusWidget();
        KeysReaching keys;
        (focus ? focus : &panel())->installEventFilter(&keys);
        press(Qt::Key_3, Qt::ControlModifier);
        EXPECT_EQ(keys.count, c.reaching) << int(c.mode);
        EXPECT_EQ(launcher.mode(), c.mode);
        (focus ? focus : &panel())->removeEventFilter(&keys);
    }
}

TEST_F(LauncherPanelTest, TypingFindsAnItemAndReturnOpensIt)
{
    struct Host : LauncherAppState {
        QStringList opened;
        QString openTab(MacSection, std::optional<QString> itemId, QString, MacViewHint) override
        {
            opened << itemId.value_or(QString());
            return {};
        }
        void replaceTabItem(QString, std::optional<QString>, QString, std::optional<QString>) override {}
        void startRecording(std::optional<MemoryType>) override {}
        void newDocument(std::optional<TaskActionType>) override {}
        void showSettings(std::optional<MacSettingsSection>) override {}
        QString makeTrackingId() override { return {}; }
    } host;
    launcher.appState = &host;
    launcher.present(LauncherMode::search);
    QTest::keyClicks(field(), QStringLiteral("hiring"));
    auto* search = qobject_cast<LauncherSearchView*>(panel().content());
    ASSERT_TRUE(waitUntil([&] { return search->list()->model()->rowCount() > 0; }));
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_EQ(launcher.mode(), LauncherMode::hidden);
    ASSERT_EQ(host.opened.size(), 1);
    EXPECT_TRUE(host.opened[0] == QStringLiteral("t1") || host.opened[0] == QStringLiteral("d1"));
}

// Each new search starts the selection at the top, even where the lit row is still among the
// results; the search view's header lines read as headings.
TEST_F(LauncherPanelTest, TypingPutsTheSelectionBackOnTheFirstRow)
{
    launcher.present(LauncherMode::search);
    auto* search = qobject_cast<LauncherSearchView*>(panel().content());
    ASSERT_NE(search, nullptr);
    QTest::keyClicks(field(), QStringLiteral("plan"));
    ASSERT_TRUE(waitUntil([&] { return search->list()->model()->rowCount() >= 4; }));
    press(Qt::Key_Down);
    EXPECT_EQ(search->selection(), 1);
    QTest::keyClicks(field(), QStringLiteral("n"));
    ASSERT_TRUE(waitUntil([&] { return search->list()->model()->rowCount() >= 4; }));
    EXPECT_EQ(search->selection(), 0);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(search->list());
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->childCount(), 0);
    EXPECT_EQ(list->child(0)->role(), QAccessible::Heading);
    EXPECT_EQ(list->child(0)->text(QAccessible::Name), QStringLiteral("Threads"));
    // A screen reader opens a row as a click does; a heading has nothing to do.
    EXPECT_TRUE(list->child(0)->actionInterface()->actionNames().isEmpty());
    QAccessibleActionInterface* open = list->child(1)->actionInterface();
    ASSERT_NE(open, nullptr);
    ASSERT_EQ(open->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    open->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(launcher.mode(), LauncherMode::hidden);
}

// Search's rows have their fixed heights, which the results area's ceiling counts on, and the
// scope chips lie 6 apart.
TEST_F(LauncherPanelTest, SearchsRowsHaveTheirHeights)
{
    launcher.present(LauncherMode::search);
    auto* search = qobject_cast<LauncherSearchView*>(panel().content());
    ASSERT_NE(search, nullptr);
    launcher.onScopeNumberKey(3);
    endAnimations(panel());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const struct {
        const char* name;
        int height;
    } rows[] = {{"launcher-filter-row", 38}, {"launcher-key-legend", 30}};
    for (const auto& row : rows) {
        auto* shown = search->findChild<QWidget*>(QString::fromLatin1(row.name));
        ASSERT_NE(shown, nullptr) << row.name;
        EXPECT_TRUE(shown->isVisible()) << row.name;
        EXPECT_EQ(shown->height(), row.height) << row.name;
    }
    // The scope row lies between the 56-point field row and the filter row.
    EXPECT_EQ(search->findChild<QWidget*>(QStringLiteral("launcher-filter-row"))->y(), 56 + 40);
    auto* all = search->findChild<QPushButton*>(QStringLiteral("launcher-scope-all"));
    auto* threads = search->findChild<QPushButton*>(QStringLiteral("launcher-scope-threads"));
    ASSERT_TRUE(all && threads);
    EXPECT_EQ(threads->x() - (all->x() + all->width()), 6);
    EXPECT_EQ(all->y() + all->height() / 2, 56 + 20);
    // The capsule lies on the chosen chip.
    auto* chosen = search->findChild<QPushButton*>(QStringLiteral("launcher-scope-memories"));
    auto* capsule = search->findChild<LauncherHighlight*>();
    ASSERT_TRUE(chosen && capsule);
    EXPECT_EQ(capsule->geometry(), QRect(chosen->mapTo(search, QPoint()), chosen->size()));
}

TEST_F(LauncherPanelTest, EachModeTheSignInRowAndNoResultsInLightAndDark)
{
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        signedIn = true;
        launcher.present(LauncherMode::search);
        QTest::keyClicks(field(), QStringLiteral("plan"));
        QCoreApplication::processEvents();
        endAnimations(panel());
        EXPECT_FALSE(isBlank(takeScreenshot(panel(), QStringLiteral("launcher-search") + suffix)));
        panel().findChild<QToolButton*>(QStringLiteral("launcher-mode-button"))->click();
        endAnimations(panel());
        saveScreenshot(panel(), QStringLiteral("launcher-mode-menu") + suffix);
        press(Qt::Key_Escape);
        endAnimations(panel());
        field()->setText(QStringLiteral("  nothing like this  "));
        auto* search = qobject_cast<LauncherSearchView*>(panel().content());
        ASSERT_TRUE(waitUntil([&] { return search->showsNoResults(); }));
        EXPECT_EQ(panel().findChild<QLabel*>(QStringLiteral("launcher-no-match"))->text(),
                  QStringLiteral("No results for \"nothing like this\""));
        endAnimations(panel());
        saveScreenshot(panel(), QStringLiteral("launcher-no-results") + suffix);
        launcher.present(LauncherMode::create);
        endAnimations(panel());
        saveScreenshot(panel(), QStringLiteral("launcher-create") + suffix);
        auto* create = qobject_cast<LauncherCreateView*>(panel().content());
        ASSERT_NE(create, nullptr);
        create->open(LauncherCreateItem::make({}).back());
        QCoreApplication::processEvents();
        endAnimations(panel());
        saveScreenshot(panel(), QStringLiteral("launcher-create-task") + suffix);
        launcher.present(LauncherMode::importFile);
        endAnimations(panel());
        saveScreenshot(panel(), QStringLiteral("launcher-import") + suffix);
        launcher.dismiss(LauncherDismissReason::cancel);
        for (auto& step : orderOuts)
            step();
        orderOuts.clear();
        signedIn = false;
        launcher.present(LauncherMode::search);
        EXPECT_NE(qobject_cast<LauncherSignInView*>(panel().content()), nullptr);
        endAnimations(panel());
        saveScreenshot(panel(), QStringLiteral("launcher-sign-in") + suffix);
        launcher.dismiss(LauncherDismissReason::cancel);
        for (auto& step : orderOuts)
            step();
        orderOuts.clear();
    }
}

// The task stage's looks, by value and place, in both appearances: each button a key cap (11 pt
// medium, secondary ink, on the key-chip fill at 70 %, never read) then its title, "Plan it" in the
// strong ink once there is a line to plan, the blank document's in the secondary ink; the back chip
// a semibold chevron, the deliverable's symbol and its name, 4 apart, padded 8 and 4, in its tint.
TEST_F(LauncherPanelTest, TheTaskStagesButtonsAndBackChipInLightAndDark)
{
    const LauncherDeliverable email{TaskActionType::email};
    const struct {
        bool dark;
        const char* strong;
        const char* secondary;
    } looks[] = {{false, "#171717", "#737373"}, {true, "#f3eeea", "#a39b95"}};
    for (const auto& look : looks) {
        SCOPED_TRACE(look.dark ? "dark" : "light");
        Appearance::shared().setOverride(look.dark);
        // A failed plan reopens on its stage, with its line.
        launcher.setTaskDraft(QStringLiteral("Write to Sam"), email);
        launcher.setTaskFailure(email);
        launcher.present(LauncherMode::create);
        auto* create = qobject_cast<LauncherCreateView*>(panel().content());
        ASSERT_NE(create, nullptr);
        ASSERT_EQ(create->stage(), email);
        endAnimations(panel());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QImage shot = takeScreenshot(panel(), QStringLiteral("launcher-task-buttons") +
                                                        (look.dark ? QStringLiteral("-dark") : QStringLiteral("-light")));
        const qreal ratio = shot.devicePixelRatio();
        const auto pixel = [&](QWidget* widget, QPoint at) {
            const QPoint onPanel = widget->mapTo(&panel(), at);
            return shot.pixelColor(int(onPanel.x() * ratio), int(onPanel.y() * ratio));
        };
        const struct {
            const char* name;
            const char* title;
            const char* key;
            const char* ink;
        } buttons[] = {{"launcher-task-plan", "Plan it", "⏎", look.strong},
                       {"launcher-task-blank", "Blank email", "Ctrl+⏎", look.secondary}};
        for (const auto& b : buttons) {
            SCOPED_TRACE(b.name);
            auto* button = panel().findChild<QAbstractButton*>(QString::fromLatin1(b.name));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->accessibleName(), QString::fromUtf8(b.title));
            QLabel* title = button->findChild<QLabel*>(QStringLiteral("launcher-task-button-title"));
            QLabel* cap = button->findChild<QLabel*>(QStringLiteral("launcher-key-cap"));
            ASSERT_TRUE(title && cap);
            cap->ensurePolished();
            EXPECT_EQ(title->text(), QString::fromUtf8(b.title));
            EXPECT_EQ(hex(title->palette().color(QPalette::WindowText)), b.ink);
            EXPECT_EQ(cap->text(), QString::fromUtf8(b.key));
            EXPECT_EQ(cap->font(), Fonts::system(11, QFont::Medium));
            EXPECT_EQ(hex(cap->palette().color(QPalette::WindowText)), look.secondary);
            EXPECT_TRUE(accessibility::isHidden(cap));
            // The cap, then 6 on, the title.
            EXPECT_LT(cap->mapTo(button, QPoint()).x(), title->mapTo(button, QPoint()).x());
            EXPECT_EQ(title->mapTo(button, QPoint()).x() - (cap->mapTo(button, QPoint()).x() + cap->width()), 6);
            // Inside the cap's left padding: the key-chip fill at 70 % over the card beside it.
            const QColor card = pixel(button, QPoint(-4, button->height() / 2));
            const QColor fill = Palette::quietFill();
            const QColor expected = QColor::fromRgbF(0.7f * fill.redF() + 0.3f * card.redF(),
                                                     0.7f * fill.greenF() + 0.3f * card.greenF(),
                                                     0.7f * fill.blueF() + 0.3f * card.blueF());
            const QColor inCap = pixel(cap, QPoint(2, cap->height() / 2));
            EXPECT_NEAR(inCap.red(), expected.red(), 2);
            EXPECT_NEAR(inCap.green(), expected.green(), 2);
            EXPECT_NEAR(inCap.blue(), expected.blue(), 2);
        }

        auto* back = panel().findChild<QAbstractButton*>(QStringLiteral("launcher-task-back"));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->accessibleName(), QStringLiteral("Back to Create New"));
        EXPECT_EQ(back->toolTip(), QStringLiteral("Back to Create New"));
        QList<QLabel*> parts = back->findChildren<QLabel*>();
        ASSERT_EQ(parts.size(), 3);
        std::sort(parts.begin(), parts.end(), [back](QLabel* a, QLabel* b) {
            return a->mapTo(back, QPoint()).x() < b->mapTo(back, QPoint()).x();
        });
        const QColor tint = launcher_deliverable::tint(email);
        const qreal pixels = parts[0]->devicePixelRatioF();
        EXPECT_EQ(parts[0]->size(), QSize(10, 10));
        EXPECT_EQ(parts[0]->pixmap().toImage(),
                  Symbols::pixmap(QStringLiteral("chevron.left"), QRectF(0, 0, 10, 10), Symbols::Weight::semibold, tint, pixels)
                      .toImage());
        EXPECT_EQ(parts[1]->size(), QSize(11, 11));
        EXPECT_EQ(parts[1]->pixmap().toImage(),
                  Symbols::pixmap(launcher_deliverable::symbol(email), 11, tint, pixels).toImage());
        EXPECT_EQ(parts[2]->text(), launcher_deliverable::displayName(email));
        EXPECT_EQ(parts[2]->font(), Fonts::system(12, QFont::Medium));
        EXPECT_EQ(hex(parts[2]->palette().color(QPalette::WindowText)), hex(tint));
        EXPECT_EQ(parts[0]->mapTo(back, QPoint()).x(), 8);
        for (int i = 1; i < 3; ++i)
            EXPECT_EQ(parts[i]->mapTo(back, QPoint()).x() - (parts[i - 1]->mapTo(back, QPoint()).x() + parts[i - 1]->width()), 4) << i;
        EXPECT_EQ(back->width(), parts[2]->mapTo(back, QPoint()).x() + parts[2]->width() + 8);
        EXPECT_EQ(back->height(), std::max(11, parts[2]->sizeHint().height()) + 8);
        launcher.dismiss(LauncherDismissReason::cancel);
    }
}

TEST_F(LauncherPanelTest, AFailedPlanOpensTheTaskStageWithItsLineAndTheFailure)
{
    const LauncherDeliverable email{TaskActionType::email};
    launcher.setTaskDraft(QStringLiteral("Write to Sam"), email);
    launcher.setTaskFailure(email);
    launcher.present(LauncherMode::create);
    auto* create = qobject_cast<LauncherCreateView*>(panel().content());
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->stage(), email);
    EXPECT_EQ(create->field()->text(), QStringLiteral("Write to Sam"));
    EXPECT_TRUE(panel().findChild<QLabel*>(QStringLiteral("launcher-task-failure"))->isVisibleTo(&panel()));
    EXPECT_FALSE(launcher.taskFailure());
    // Escape goes back to the tiles and the failure goes with it; a second Escape closes.
    press(Qt::Key_Escape);
    EXPECT_FALSE(create->stage());
    EXPECT_EQ(launcher.mode(), LauncherMode::create);
    press(Qt::Key_Escape);
    EXPECT_EQ(launcher.mode(), LauncherMode::hidden);
}

// Create New's sections: each headed by its symbol, its title in spaced capitals and its subtitle,
// read as one heading; its tiles in rows of five equal cells 8 points apart, a short row's tiles as
// wide as a full row's; the selected tile's label in the item's colour. The list stops growing at
// 440 points and scrolls the selected tile into view, as little as it takes.
TEST_F(LauncherPanelTest, TheTilesLieInSectionsOfFiveAndTheListFollowsTheSelection)
{
    launcher.present(LauncherMode::create);
    auto* create = qobject_cast<LauncherCreateView*>(panel().content());
    ASSERT_NE(create, nullptr);
    endAnimations(panel());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    const QList<QWidget*> headers = create->findChildren<QWidget*>(QStringLiteral("launcher-create-section"));
    ASSERT_EQ(headers.size(), 3);
    const struct {
        const char* title;
        const char* heading;
    } sections[] = {{"NOTE", "Note, Write it down, or dictate it"},
                    {"VOICE", "Voice, Record a meeting or a conversation"},
                    {"DOCUMENT", "Document, Draft, write, or compose content"}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(sections[i].title);
        auto* title = headers[i]->findChild<QLabel*>(QStringLiteral("launcher-create-section-title"));
        auto* subtitle = headers[i]->findChild<QLabel*>(QStringLiteral("launcher-create-subtitle"));
        ASSERT_TRUE(title && subtitle);
        EXPECT_TRUE(headers[i]->findChild<QLabel*>(QStringLiteral("launcher-create-section-symbol")));
        EXPECT_EQ(title->text(), QString::fromLatin1(sections[i].title));
        EXPECT_EQ(title->font().pointSizeF(), Fonts::system(11).pointSizeF());
        EXPECT_EQ(title->font().weight(), QFont::DemiBold);
        EXPECT_NEAR(title->font().letterSpacing(), 1.2, 0.02);
        EXPECT_EQ(hex(title->palette().color(QPalette::WindowText)), hex(Palette::faintInk()));
        EXPECT_EQ(hex(subtitle->palette().color(QPalette::WindowText)), hex(Palette::faintestInk()));
        QAccessibleInterface* heading = QAccessible::queryAccessibleInterface(headers[i]);
        EXPECT_EQ(heading->role(), QAccessible::Heading);
        EXPECT_EQ(heading->text(QAccessible::Name), QString::fromLatin1(sections[i].heading));
        for (int child = 0; child < heading->childCount(); ++child)
            EXPECT_TRUE(heading->child(child)->state().invisible) << "the header's texts are read once, as the heading";
    }

    const std::vector<LauncherCreateTile*>& tiles = create->tiles();
    const std::vector<LauncherCreateItem> items = create->filtered();
    ASSERT_GT(items.size(), size_t(LauncherCreateView::tileColumns)) << "a full row to measure against";
    const auto left = [&](const QWidget* tile) { return tile->mapTo(create, QPoint()).x(); };
    const auto top = [&](const QWidget* tile) { return tile->mapTo(create, QPoint()).y(); };
    // The voice section's first row is full: its tiles stand 8 apart, each a fifth of the row.
    const int voice = 1;
    ASSERT_EQ(items[voice].group, LauncherCreateGroup::voice);
    for (int i = voice; i < voice + LauncherCreateView::tileColumns - 1; ++i)
        EXPECT_NEAR(left(tiles[size_t(i + 1)]) - left(tiles[size_t(i)]) - tiles[size_t(i)]->width(), 8, 1);
    const int width = tiles[voice]->width();
    EXPECT_NEAR(tiles[0]->width(), width, 1) << "the note's short row keeps a full row's tile width";
    EXPECT_EQ(top(tiles[0]) - (headers[0]->mapTo(create, QPoint()).y() + headers[0]->height()), 8);

    const QAccessibleInterface* note = QAccessible::queryAccessibleInterface(tiles[0]);
    EXPECT_EQ(note->role(), QAccessible::Button);
    EXPECT_EQ(note->text(QAccessible::Name), QStringLiteral("Note, Text note"));
    EXPECT_EQ(tiles[0]->objectName(), QStringLiteral("launcher-create-note.text"));
    EXPECT_TRUE(note->state().selected);
    EXPECT_FALSE(note->state().checkable);
    EXPECT_EQ(hex(tiles[0]->labelColour()), hex(items[0].iconColor.current()));
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(tiles[1])->state().selected);
    EXPECT_EQ(hex(tiles[1]->labelColour()), hex(Palette::bodyInk()));

    // Down to the last section and back: the list keeps the selected tile in view.
    QScrollArea* list = create->tilesList();
    EXPECT_LE(list->height(), LauncherCreateView::maximumListHeight);
    const auto inView = [&](const QWidget* tile) {
        const QRect shown(tile->mapTo(list->viewport(), QPoint()), tile->size());
        return list->viewport()->rect().contains(shown);
    };
    while (items[size_t(create->selectedIndex())].group != LauncherCreateGroup::document)
        press(Qt::Key_Down);
    endAnimations(panel());
    EXPECT_TRUE(inView(tiles[size_t(create->selectedIndex())]));
    if (list->widget()->height() > list->height()) {
        EXPECT_GT(list->verticalScrollBar()->value(), 0);
        EXPECT_EQ(list->height(), LauncherCreateView::maximumListHeight);
    }
    while (create->selectedIndex() != 0)
        press(Qt::Key_Up);
    endAnimations(panel());
    EXPECT_TRUE(inView(tiles[0]));
    EXPECT_EQ(list->verticalScrollBar()->value(), 0);

    // A query that leaves one document shows its section alone, the tile a full row's width.
    create->field()->setText(QStringLiteral("scientific"));
    endAnimations(panel());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    ASSERT_EQ(create->tiles().size(), 1u);
    EXPECT_EQ(create->findChildren<QWidget*>(QStringLiteral("launcher-create-section")).size(), 1);
    EXPECT_NEAR(create->tiles()[0]->width(), width, 1);
}

// A plan that fails before the panel was ordered out: the launcher closes, and Create New comes back
// on the line with the failure, not on the tiles.
TEST_F(LauncherPanelTest, APlanThatFailsAtOnceBringsBackItsLineAndTheFailure)
{
    const LauncherDeliverable document{TaskActionType::summary};
    int plans = 0;
    launcher.planTask = [&plans](LauncherDeliverable, QString) -> QCoro::Task<bool> {
        ++plans;
        co_return false;
    };
    launcher.setTaskDraft(QStringLiteral("Draft the summary"), document);
    launcher.setTaskFailure(document);
    launcher.present(LauncherMode::create);
    auto* before = qobject_cast<LauncherCreateView*>(panel().content());
    ASSERT_NE(before, nullptr);
    QTest::keyClick(before->field(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return plans == 1 && launcher.mode() == LauncherMode::create; }))
        << plans << " plans, mode " << int(launcher.mode());
    QCoreApplication::processEvents();
    auto* create = qobject_cast<LauncherCreateView*>(panel().content());
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->stage(), document);
    EXPECT_EQ(create->field()->text(), QStringLiteral("Draft the summary"));
    EXPECT_TRUE(panel().findChild<QLabel*>(QStringLiteral("launcher-task-failure"))->isVisibleTo(&panel()));
}

// The open menu lies over the mode: it takes every click over the mode but no key, which stay the
// mode's; whatever closes it gives the field the focus back, and only another mode's row presents
// that mode.
TEST_F(LauncherPanelTest, TheOpenModeMenuTakesTheClicksOverTheModeButNoKey)
{
    launcher.present(LauncherMode::search);
    auto* search = qobject_cast<LauncherSearchView*>(panel().content());
    ASSERT_NE(search, nullptr);
    LauncherModeMenuLayer* menu = search->modeMenu();
    ASSERT_NE(menu, nullptr);
    auto* button = panel().findChild<QToolButton*>(QStringLiteral("launcher-mode-button"));
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Mode: Search"));
    EXPECT_EQ(button->accessibleDescription(), QStringLiteral("Opens a menu to switch to Create New or Import"));
    const auto openMenu = [&] {
        button->click();
        endAnimations(panel());
        ASSERT_TRUE(menu->isOpen());
    };
    const auto clickAt = [&](QWidget& widget) {
        const QPoint at = widget.mapTo(&panel(), widget.rect().center());
        QTest::mouseClick(panel().windowHandle(), Qt::LeftButton, {}, at);
    };

    openMenu();
    const struct {
        const char* name;
        const char* title;
        bool current;
    } rows[] = {{"launcher-mode-search", "Search", true},
                {"launcher-mode-create", "Create New", false},
                {"launcher-mode-import", "Import", false}};
    for (const auto& row : rows) {
        auto* shown = menu->findChild<QAbstractButton*>(QString::fromLatin1(row.name));
        ASSERT_NE(shown, nullptr) << row.name;
        QAccessibleInterface* described = QAccessible::queryAccessibleInterface(shown);
        EXPECT_EQ(described->text(QAccessible::Name), QString::fromLatin1(row.title));
        EXPECT_EQ(described->state().checked, row.current) << row.name;
        EXPECT_EQ(described->role(), QAccessible::Button) << row.name;
        EXPECT_EQ(described->state().selected, row.current) << row.name;
    }
    // Escape closes the menu alone.
    press(Qt::Key_Escape);
    EXPECT_FALSE(menu->isOpen());
    EXPECT_EQ(launcher.mode(), LauncherMode::search);
    EXPECT_EQ(panel().focusWidget(), search->field());

    // A click over a result closes the menu and opens nothing; so does one on the button.
    openMenu();
    ASSERT_TRUE(search->list()->isVisible());
    clickAt(*search->list()->viewport());
    EXPECT_FALSE(menu->isOpen());
    EXPECT_EQ(launcher.mode(), LauncherMode::search);
    openMenu();
    clickAt(*button);
    EXPECT_FALSE(menu->isOpen());

    // The current mode's row only closes; another's presents that mode.
    openMenu();
    clickAt(*menu->findChild<QAbstractButton*>(QStringLiteral("launcher-mode-search")));
    EXPECT_FALSE(menu->isOpen());
    QCoreApplication::processEvents();
    EXPECT_EQ(panel().content(), search);
    EXPECT_EQ(panel().focusWidget(), search->field());
    // A view kept for the next showing shows its menu closed there.
    openMenu();
    launcher.dismiss(LauncherDismissReason::cancel);
    for (auto& step : orderOuts)
        step();
    orderOuts.clear();
    launcher.present(LauncherMode::search);
    ASSERT_EQ(panel().content(), search);
    EXPECT_FALSE(menu->isOpen());
    EXPECT_FALSE(menu->isVisible());
    openMenu();
    QTest::mouseClick(menu->findChild<QAbstractButton*>(QStringLiteral("launcher-mode-import")), Qt::LeftButton);
    EXPECT_FALSE(menu->isOpen());
    ASSERT_TRUE(waitUntil([&] { return launcher.mode() == LauncherMode::importFile; }));

    // The panel's mode keys act while the menu is open.
    auto* import = qobject_cast<LauncherImportView*>(panel().content());
    ASSERT_NE(import, nullptr);
    import->findChild<QToolButton*>(QStringLiteral("launcher-mode-button"))->click();
    ASSERT_TRUE(import->modeMenu()->isOpen());
    press(Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return launcher.mode() == LauncherMode::create; }));

    // Escape on Create New's open menu closes it alone; the next one hides the launcher.
    auto* create = qobject_cast<LauncherCreateView*>(panel().content());
    ASSERT_NE(create, nullptr);
    create->findChild<QToolButton*>(QStringLiteral("launcher-mode-button"))->click();
    ASSERT_TRUE(create->modeMenu()->isOpen());
    press(Qt::Key_Escape);
    EXPECT_FALSE(create->modeMenu()->isOpen());
    EXPECT_EQ(launcher.mode(), LauncherMode::create);
    press(Qt::Key_Escape);
    EXPECT_EQ(launcher.mode(), LauncherMode::hidden);
}

// The open menu handles no key: they reach the mode under it as with the menu closed.
TEST_F(LauncherPanelTest, TheOpenModeMenuLeavesTheKeysToTheMode)
{
    launcher.present(LauncherMode::search);
    auto* search = qobject_cast<LauncherSearchView*>(panel().content());
    ASSERT_NE(search, nullptr);
    LauncherModeMenuLayer* menu = search->modeMenu();
    panel().findChild<QToolButton*>(QStringLiteral("launcher-mode-button"))->click();
    endAnimations(panel());
    ASSERT_TRUE(menu->isOpen());

    const int selected = search->selection();
    press(Qt::Key_Down);
    EXPECT_EQ(search->selection(), selected + 1) << "Down moves the results' selection";
    press(Qt::Key_Tab);
    EXPECT_EQ(search->model().scope(), MacSearchScope::threads) << "Tab moves the scope";
    EXPECT_EQ(menu->activeRow(), -1) << "no row is marked by a key";
    QTest::keyClick(search->field(), Qt::Key_A);
    EXPECT_EQ(search->field()->text(), QStringLiteral("a")) << "typing reaches the field";
    EXPECT_TRUE(menu->isOpen());
    press(Qt::Key_Escape);
    EXPECT_FALSE(menu->isOpen());
    EXPECT_EQ(launcher.mode(), LauncherMode::search);
}

// A press on the card's own empty space keeps the launcher open; one beside the card closes it.
// Each import kind is one button read as its title and subtitle, the selected one as selected.
TEST_F(LauncherPanelTest, TheImportRowsReadAsButtonsAndTheSelectedOneAsSelected)
{
    launcher.present(LauncherMode::importFile);
    auto* import = qobject_cast<LauncherImportView*>(panel().content());
    ASSERT_NE(import, nullptr);
    const auto selectedRows = [&] {
        QStringList selected;
        for (const LauncherImportKind& kind : LauncherImportKind::all()) {
            auto* row = import->findChild<QAbstractButton*>(QStringLiteral("launcher-import-") + kind.idSuffix);
            EXPECT_NE(row, nullptr) << kind.idSuffix.toStdString();
            if (!row)
                continue;
            QAccessibleInterface* read = QAccessible::queryAccessibleInterface(row);
            EXPECT_EQ(read->role(), QAccessible::Button) << kind.idSuffix.toStdString();
            EXPECT_EQ(read->text(QAccessible::Name), kind.title + QStringLiteral(", ") + kind.subtitle);
            if (read->state().selected)
                selected << kind.title;
        }
        return selected;
    };
    // Every row spans the list, its title and subtitle in their own inks.
    QSet<int> widths;
    for (auto* row : import->findChildren<QAbstractButton*>(QRegularExpression(QStringLiteral("^launcher-import-"))))
        widths.insert(row->width());
    EXPECT_EQ(widths.size(), 1);
    const struct {
        const char* name;
        QColor ink;
    } inks[] = {{"launcher-import-title", Palette::ink()}, {"launcher-import-subtitle", Palette::mutedInk()}};
    for (const auto& [name, ink] : inks) {
        auto* label = import->findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->palette().color(label->foregroundRole()), ink) << name;
    }
    EXPECT_EQ(selectedRows(), QStringList{QStringLiteral("Recording")});
    press(Qt::Key_Down);
    EXPECT_EQ(selectedRows(), QStringList{QStringLiteral("Notes")});
}

TEST_F(LauncherPanelTest, APressOnTheCardsEmptySpaceKeepsItOpen)
{
    launcher.present(LauncherMode::search);
    endAnimations(panel());
    QWidget* legend = panel().findChild<QWidget*>(QStringLiteral("launcher-key-legend"));
    ASSERT_NE(legend, nullptr);
    QTest::mouseClick(panel().windowHandle(), Qt::LeftButton, {}, legend->mapTo(&panel(), QPoint(legend->width() - 4, 15)));
    EXPECT_EQ(launcher.mode(), LauncherMode::search);
    QTest::mouseClick(panel().windowHandle(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(launcher.mode(), LauncherMode::hidden);
}

} // namespace

namespace {

std::shared_ptr<AppDatabase> accountDatabase(const QString& name, const std::string& threadSubject)
{
    const QString folder = QStringLiteral("launcher.test/") + name;
    try {
        AppDatabase::removeDatabase(folder);
    } catch (const std::exception&) {
        // Not made yet.
    }
    auto database = std::make_shared<AppDatabase>(folder);
    database->dbQueue()->write([&](SQLite::Database& db) {
        db.exec("INSERT INTO thread (id, subject, summary, createdAt, updatedAt) VALUES ('t1', '" + threadSubject +
                "', NULL, '2025-01-01 00:00:00', '2025-01-01 00:00:00')");
    });
    return database;
}

// A catalogue read that ends after the account changed is neither shown nor kept for the next account.
TEST(LauncherSearchCatalog, AReadBegunForAnotherAccountIsDropped)
{
    const std::shared_ptr<AppDatabase> first = accountDatabase(QStringLiteral("first"), "First account thread");
    const std::shared_ptr<AppDatabase> second = accountDatabase(QStringLiteral("second"), "Second account thread");
    std::shared_ptr<AppDatabase> open = first;
    LauncherController launcher;
    LauncherServices services;
    services.database = [&] { return open; };
    {
        LauncherSearchView view(launcher, services);
        open = second;
        QTest::qWait(50);
        EXPECT_FALSE(launcher.searchCatalogCache);
        EXPECT_TRUE(view.model().catalog().items.empty());
    }
    LauncherSearchView view(launcher, services);
    ASSERT_TRUE(waitUntil([&] { return launcher.searchCatalogCache != nullptr; }));
    ASSERT_EQ(launcher.searchCatalogCache->items.size(), 1u);
    EXPECT_EQ(launcher.searchCatalogCache->items[0].title, QStringLiteral("Second account thread"));
}

TEST_F(LauncherPanelTest, TheModeMenuSignInRowAndTaskKeysHandOnTheirWork)
{
    launcher.present(LauncherMode::search);
    auto* menuButton = panel().findChild<QToolButton*>(QStringLiteral("launcher-mode-button"));
    ASSERT_NE(menuButton, nullptr);
    menuButton->click();
    auto* toImport = panel().findChild<QAbstractButton*>(QStringLiteral("launcher-mode-import"));
    ASSERT_NE(toImport, nullptr);
    toImport->click();
    ASSERT_TRUE(waitUntil([&] { return launcher.mode() == LauncherMode::importFile; }));
    EXPECT_NE(qobject_cast<LauncherImportView*>(panel().content()), nullptr);

    // Create New: Delete on an empty line goes back to the tiles; Ctrl+Return opens a blank document.
    launcher.present(LauncherMode::create);
    auto* create = qobject_cast<LauncherCreateView*>(panel().content());
    ASSERT_NE(create, nullptr);
    create->open(LauncherCreateItem::make({}).at(2));
    ASSERT_EQ(create->stage(), LauncherDeliverable{TaskActionType::email});
    press(Qt::Key_Backspace);
    EXPECT_FALSE(create->stage());
    create->open(LauncherCreateItem::make({}).at(2));
    press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(launcher.mode(), LauncherMode::hidden);
    for (auto& step : orderOuts)
        step();

    signedIn = false;
    launcher.present(LauncherMode::search);
    ASSERT_NE(qobject_cast<LauncherSignInView*>(panel().content()), nullptr);
    press(Qt::Key_Return);
    EXPECT_EQ(launcher.mode(), LauncherMode::hidden);
}

} // namespace

namespace {

// Moves the launcher's selection down to the line and presses Return on it.
void openLine(LauncherSearchView& view, int line)
{
    auto* rows = static_cast<LauncherSearchRows*>(view.list()->model());
    for (int step = 0; rows->lineOfSelectable(view.selection()) != line && step < rows->selectableCount(); ++step) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        view.handleKey(down);
    }
    ASSERT_EQ(rows->lineOfSelectable(view.selection()), line);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    view.handleKey(enter);
}

QStringList chipNames(const LauncherFilterRow& row)
{
    QStringList names;
    for (QPushButton* chip : row.findChildren<QPushButton*>())
        names << chip->accessibleName();
    return names;
}

TEST(LauncherFilterRowTest, EachScopeOffersItsOwnRefinements)
{
    MacSearchModel model;
    MacBrowseCatalog catalog;
    MacBrowseItem memo(MacSearchResult::Kind::document, QStringLiteral("d1"), QStringLiteral("Memo"), QString(), QString(), Timestamp{});
    memo.documentType = QStringLiteral("memo");
    catalog.items.push_back(memo);
    model.setCatalog(catalog);
    QWidget view;
    auto& row = *new LauncherFilterRow(model, &view);
    const struct {
        MacSearchScope scope;
        QStringList chips;
    } cases[] = {
        {MacSearchScope::all, {}},
        {MacSearchScope::threads, {}},
        {MacSearchScope::memories, {"Recency"}},
        {MacSearchScope::chats, {"Favorites"}},
        {MacSearchScope::tasks, {"Has output"}},
        {MacSearchScope::documents, {"Document type", "From an Action", "Recency"}},
        {MacSearchScope::people, {}},
        // Before the e-mail capabilities or any account are known.
        {MacSearchScope::emails, {}},
    };
    for (const auto& c : cases) {
        model.setScope(c.scope);
        row.render();
        EXPECT_EQ(chipNames(row), c.chips) << mac_search_scope::rawValue(c.scope).toStdString();
        EXPECT_EQ(row.isHidden(), c.chips.isEmpty());
    }
}

// The menus list what the catalogue holds, not how much of it: a new catalogue of the same size
// that counts its types otherwise and names a workspace anew shows in the menus at once.
TEST(LauncherFilterRowTest, TheMenusFollowANewCatalogueOfTheSameSize)
{
    const auto document = [](const char* id, const char* type, const char* workspace) {
        MacBrowseItem item(MacSearchResult::Kind::document, QString::fromLatin1(id), QString::fromLatin1(id), QString(),
                           QString(), Timestamp{});
        item.documentType = QString::fromLatin1(type);
        item.workspaceId = QString::fromLatin1(workspace);
        return item;
    };
    MacBrowseCatalog before;
    before.items = {document("d1", "memo", "w1"), document("d2", "memo", "w2"), document("d3", "prd", "w2")};
    before.workspaces = {{QStringLiteral("w1"), QStringLiteral("Design")}, {QStringLiteral("w2"), QStringLiteral("Sales")}};
    MacBrowseCatalog after = before;
    after.items[2].documentType = QStringLiteral("memo");
    after.workspaces[QStringLiteral("w1")] = QStringLiteral("Research");
    MacSearchModel model;
    model.setCatalog(before);
    model.setScope(MacSearchScope::documents);
    LauncherFilterRow row(model);
    row.render();
    const auto menu = [&row](const char* name) {
        QStringList items;
        for (QPushButton* chip : row.findChildren<QPushButton*>(QStringLiteral("launcher-filter-menu"))) {
            if (chip->accessibleName() != QLatin1String(name))
                continue;
            for (const QAction* action : chip->menu()->actions())
                items << action->text();
        }
        return items;
    };
    const QString memo = AssetKindDefinition::labelFor(QStringLiteral("memo"));
    const QString prd = AssetKindDefinition::labelFor(QStringLiteral("prd"));
    EXPECT_EQ(menu("Document type"), (QStringList{QStringLiteral("All types"), memo + QStringLiteral(" (2)"), prd + QStringLiteral(" (1)")}));
    EXPECT_EQ(menu("Workspace"), (QStringList{QStringLiteral("All workspaces"), QStringLiteral("Sales (2)"), QStringLiteral("Design (1)")}));
    model.setCatalog(after);
    row.render();
    EXPECT_EQ(menu("Document type"), (QStringList{QStringLiteral("All types"), memo + QStringLiteral(" (3)")}));
    EXPECT_EQ(menu("Workspace"), (QStringList{QStringLiteral("All workspaces"), QStringLiteral("Sales (2)"), QStringLiteral("Research (1)")}));
}

TEST(LauncherFilterRowTest, AChipOrAChoiceChangesOneFieldOfTheFilters)
{
    MacSearchModel model;
    LauncherFilterRow row(model);
    model.setScope(MacSearchScope::tasks);
    row.render();
    row.findChild<QPushButton*>(QStringLiteral("launcher-filter-chip"))->click();
    ASSERT_TRUE(waitUntil([&] { return model.filters().hasOutput; }));
    row.render();
    row.findChild<QPushButton*>(QStringLiteral("launcher-filter-chip"))->click();
    ASSERT_TRUE(waitUntil([&] { return !model.filters().hasOutput; }));
    row.render();
    // A screen reader toggles a chip rather than clicking it.
    QAccessibleInterface* chip =
        QAccessible::queryAccessibleInterface(row.findChild<QPushButton*>(QStringLiteral("launcher-filter-chip")));
    ASSERT_TRUE(chip && chip->actionInterface());
    chip->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    ASSERT_TRUE(waitUntil([&] { return model.filters().hasOutput; }));
    row.render();
    // It reads as a button, selected while on.
    QAccessibleInterface* on =
        QAccessible::queryAccessibleInterface(row.findChild<QPushButton*>(QStringLiteral("launcher-filter-chip")));
    EXPECT_EQ(on->role(), QAccessible::Button);
    EXPECT_TRUE(on->state().selected);

    model.setScope(MacSearchScope::memories);
    row.render();
    QMenu* recency = row.findChild<QPushButton*>(QStringLiteral("launcher-filter-menu"))->menu();
    recency->actions().at(1)->trigger();
    ASSERT_TRUE(waitUntil([&] { return model.filters().recency == MacRecencyWindow::week; }));
    row.render();
    EXPECT_EQ(row.findChild<QPushButton*>(QStringLiteral("launcher-filter-menu"))->text(), QStringLiteral("Past week"));
    MacSearchFilters expected;
    expected.recency = MacRecencyWindow::week;
    EXPECT_EQ(model.filters(), expected);
}

// Toggles and pull-downs, on and off, are capsules: each end a half circle of half the chip's height,
// whatever that height. At 40 points high each end leaves r^2 (2 - pi/2) of its r by 2r square bare.
TEST(LauncherFilterRowTest, EveryChipIsACapsule)
{
    MacSearchModel model;
    LauncherFilterRow row(model);
    const struct {
        const char* chip;
        MacSearchScope scope;
        MacSearchFilters filters;
        const char* objectName;
    } cases[] = {
        {"toggle off", MacSearchScope::tasks, {}, "launcher-filter-chip"},
        {"toggle on", MacSearchScope::tasks, {.hasOutput = true}, "launcher-filter-chip"},
        {"menu off", MacSearchScope::memories, {}, "launcher-filter-menu"},
        {"menu on", MacSearchScope::memories, {.recency = MacRecencyWindow::week}, "launcher-filter-menu"},
    };
    constexpr int height = 40;
    constexpr int radius = height / 2;
    const double bare = radius * radius * (2 - std::numbers::pi / 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chip);
        model.setScope(c.scope);
        model.setFilters(c.filters);
        row.render();
        // Out of the row, whose layout would size it back to its title.
        std::unique_ptr<QPushButton> chip(row.findChild<QPushButton*>(QString::fromLatin1(c.objectName)));
        ASSERT_NE(chip, nullptr);
        chip->setParent(nullptr);
        chip->resize(std::max(chip->sizeHint().width(), 3 * height), height);
        QImage image(chip->size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        chip->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const auto bareIn = [&image](int from) {
            int count = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = from; x < from + radius; ++x)
                    count += qAlpha(image.pixel(x, y)) < 128;
            return count;
        };
        EXPECT_NEAR(bareIn(0), bare, 8) << "leading end";
        EXPECT_NEAR(bareIn(image.width() - radius), bare, 8) << "trailing end";
    }
}

TEST(LauncherFilterRowTest, TheAccountsMenuIsTitledByTheChosenAccounts)
{
    const EmailAccountState home{QStringLiteral("google"), QStringLiteral("demo@keldra.local"), {}, {}, {}, {}, {}};
    const EmailAccountState work{QStringLiteral("google/work"), QStringLiteral("demo@acme.io"), {}, {}, {}, {}, {}};
    const struct {
        std::vector<EmailAccountState> known;
        std::set<QString> selected;
        std::optional<QString> title;
    } cases[] = {
        {{}, {}, std::nullopt},
        {{home}, {}, std::nullopt},
        {{home, work}, {}, QStringLiteral("All accounts")},
        {{home, work}, {QStringLiteral("google"), QStringLiteral("google/work")}, QStringLiteral("2 accounts")},
        {{home, work}, {QStringLiteral("google/work")}, QStringLiteral("demo@acme.io")},
        {{home, work}, {QStringLiteral("gone")}, QStringLiteral("1 account")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LauncherFilterRow::accountsTitle(c.known, c.selected), c.title) << c.known.size() << " " << c.selected.size();
}

// The e-mail controls over the stand-in's two accounts, each click steering the model's e-mail
// search, with what it then sends.
class LauncherEmailControlsTest : public ::testing::Test {
protected:
    LauncherEmailControlsTest()
    {
        emails.setService(std::make_shared<EmailEndpoints>(backend.client()));
        emails.setDebounce(std::chrono::milliseconds(0));
        runTask(emails.refreshCapabilities());
        QObject::connect(&model, &MacSearchModel::changed, &row, &LauncherFilterRow::render);
        model.setScope(MacSearchScope::emails);
    }

    void search(const QString& query)
    {
        model.setQuery(query);
        if (query.size() >= EmailSearchController::minimumQueryCharacters)
            settle();
    }
    void settle()
    {
        ASSERT_TRUE(waitUntil([&] { return emails.phase() == EmailSearchController::Phase::loaded; }));
    }
    QPushButton* control(const QString& name) const
    {
        for (QPushButton* chip : row.findChildren<QPushButton*>()) {
            if (chip->accessibleName() == name)
                return chip;
        }
        return nullptr;
    }
    bool noteShows() const { return row.findChild<QLabel*>(QStringLiteral("launcher-email-operator-note")) != nullptr; }
    QStringList lit() const
    {
        QStringList on;
        for (QPushButton* chip : row.findChildren<QPushButton*>(QStringLiteral("launcher-filter-chip"))) {
            if (chip->isChecked())
                on << chip->accessibleName();
        }
        return on;
    }
    QJsonObject lastSearch() const
    {
        const auto sent = backend.server().requests("POST", "/api/private/mobile/emails/search");
        return sent.empty() ? QJsonObject() : QJsonDocument::fromJson(QByteArray::fromStdString(sent.back().body)).object();
    }
    size_t searchesSent() const { return backend.server().requests("POST", "/api/private/mobile/emails/search").size(); }
    void choose(int item, bool changes = true)
    {
        QPushButton* menu = row.findChild<QPushButton*>(QStringLiteral("launcher-filter-menu"));
        ASSERT_NE(menu, nullptr);
        const QString before = menu->accessibleName();
        menu->menu()->actions().at(item)->trigger();
        if (!changes) {
            QTest::qWait(50);
            return;
        }
        ASSERT_TRUE(waitUntil([&] {
            auto* now = row.findChild<QPushButton*>(QStringLiteral("launcher-filter-menu"));
            return now && now->accessibleName() != before;
        }));
        settle();
    }
    QString accountsTitle() const { return row.findChild<QPushButton*>(QStringLiteral("launcher-filter-menu"))->text(); }

    mutable test::TestBackend backend;
    MacSearchModel model;
    EmailSearchController& emails = model.emails();
    LauncherFilterRow row{model};
};

TEST_F(LauncherEmailControlsTest, AClickedModeChipBecomesTheChoiceAndTheNoteGoes)
{
    search(QStringLiteral("from:sam"));
    EXPECT_EQ(lit(), QStringList{QStringLiteral("Gmail search")}) << "an operator asks for Gmail search";
    EXPECT_TRUE(noteShows());

    control(QStringLiteral("Meaning search"))->click();
    ASSERT_TRUE(waitUntil([&] { return emails.modeOverride() == EmailSearchMode::meaning; }));
    settle();
    EXPECT_EQ(lit(), QStringList{QStringLiteral("Meaning search")});
    EXPECT_FALSE(noteShows()) << "the choice outweighs the operator";
    EXPECT_EQ(lastSearch()[QStringLiteral("mode")].toString(), QStringLiteral("semantic"));

    search(QString());
    EXPECT_FALSE(emails.modeOverride()) << "an empty query drops the choice";
    search(QStringLiteral("budget"));
    EXPECT_EQ(lit(), QStringList{QStringLiteral("Meaning search")});
    const size_t sent = searchesSent();
    control(QStringLiteral("Meaning search"))->click();
    ASSERT_TRUE(waitUntil([&] { return emails.modeOverride() == EmailSearchMode::meaning; }));
    settle();
    EXPECT_EQ(searchesSent(), sent + 1) << "the lit chip made a choice of the automatic mode and searched again";
    control(QStringLiteral("Meaning search"))->click();
    QTest::qWait(50);
    EXPECT_EQ(searchesSent(), sent + 1) << "the chosen mode again is no change";

    control(QStringLiteral("Gmail search"))->click();
    ASSERT_TRUE(waitUntil([&] { return searchesSent() == sent + 2; }));
    settle();
    EXPECT_EQ(lastSearch()[QStringLiteral("mode")].toString(), QStringLiteral("native"));
    EXPECT_EQ(lastSearch()[QStringLiteral("gmailQuery")].toString(), QStringLiteral("budget"));
    EXPECT_EQ(lit(), QStringList{QStringLiteral("Gmail search")});
    EXPECT_FALSE(noteShows());
}

TEST_F(LauncherEmailControlsTest, TheAccountsMenuNarrowsTheSearchOneAccountAtATime)
{
    search(QStringLiteral("budget"));
    ASSERT_NE(control(QStringLiteral("Accounts: All accounts")), nullptr) << "the stand-in has two accounts";
    EXPECT_FALSE(lastSearch().contains(QStringLiteral("accountIds")));
    const size_t sent = searchesSent();
    choose(0, false);
    EXPECT_EQ(searchesSent(), sent) << "all accounts again is no change";

    choose(2);
    EXPECT_EQ(accountsTitle(), QStringLiteral("demo@acme.io"));
    choose(1);
    EXPECT_EQ(accountsTitle(), QStringLiteral("2 accounts"));
    EXPECT_EQ(lastSearch()[QStringLiteral("accountIds")].toVariant().toStringList(),
              (QStringList{QStringLiteral("google"), QStringLiteral("google/work")}));
    choose(2);
    EXPECT_EQ(accountsTitle(), QStringLiteral("demo@keldra.local")) << "the remaining account";
    EXPECT_EQ(lastSearch()[QStringLiteral("accountIds")].toVariant().toStringList(), QStringList{QStringLiteral("google")});
    EXPECT_NE(control(QStringLiteral("Accounts: demo@keldra.local")), nullptr);
    EXPECT_EQ(emails.knownAccounts().size(), 2u) << "a narrowed search keeps the accounts offered";
    choose(0);
    EXPECT_EQ(accountsTitle(), QStringLiteral("All accounts"));
}

// The launcher's list is the search model's: its e-mail section, with the rows only the model
// makes (See all), and what they do.
TEST(LauncherSearchEmailsTest, TheListShowsTheModelsEmailSectionAndSeeAllNarrowsToIt)
{
    test::TestBackend backend;
    LauncherController launcher;
    LauncherServices services;
    services.client = [&] { return backend.sharedClient(); };
    LauncherSearchView view(launcher, services);
    view.model().emails().setDebounce(std::chrono::milliseconds(0));
    ASSERT_TRUE(waitUntil([&] { return view.emails().isAvailable() == true; }));
    view.field()->setText(QStringLiteral("budget"));
    auto* rows = static_cast<LauncherSearchRows*>(view.list()->model());
    const auto lastRow = [&]() -> std::optional<MacSearchRow> {
        return rows->rowCount() > 0 ? rows->line(rows->rowCount() - 1).row : std::nullopt;
    };
    const MacSearchRow seeAll{MacSearchAction::of(MacSearchAction::Kind::seeAllEmails)};
    ASSERT_TRUE(waitUntil([&] { return lastRow() && lastRow()->id() == seeAll.id(); }));
    int emailRows = 0;
    for (int line = 0; line < rows->rowCount(); ++line)
        emailRows += rows->line(line).row && std::holds_alternative<MacSearchEmailRow>(rows->line(line).row->value);
    EXPECT_GT(emailRows, 0);
    EXPECT_EQ(emailRows, int(view.emails().items().size()));
    EXPECT_EQ(view.emails().limit(), 5) << "a few beside the other kinds";
    // The row speaks the sender's name, not the whole From header.
    for (int line = 0; line < rows->rowCount(); ++line) {
        const std::optional<MacSearchRow>& row = rows->line(line).row;
        if (!row || !std::holds_alternative<MacSearchEmailRow>(row->value))
            continue;
        const EmailSearchItem& email = std::get<MacSearchEmailRow>(row->value).email;
        ASSERT_TRUE(email.from.contains(u'<')) << email.from.toStdString();
        EXPECT_EQ(rows->index(line).data(Qt::AccessibleTextRole).toString(),
                  QStringLiteral("Email, %1, from %2").arg(email.subject, emailSenderName(email.from)));
        break;
    }
    EXPECT_TRUE(view.list()->isVisibleTo(&view));

    openLine(view, rows->rowCount() - 1);
    EXPECT_EQ(view.model().scope(), MacSearchScope::emails);
    ASSERT_TRUE(waitUntil([&] { return view.emails().phase() == EmailSearchController::Phase::loaded; }));
    auto* filters = view.findChild<LauncherFilterRow*>();
    ASSERT_NE(filters, nullptr);
    EXPECT_TRUE(filters->isVisibleTo(&view));
    EXPECT_EQ(chipNames(*filters), (QStringList{QStringLiteral("Meaning search"), QStringLiteral("Gmail search"),
                                                QStringLiteral("Accounts: All accounts")}));
}

// An opened email says whether the user chose the search mode; the scope change to Emails is
// reported first.
TEST(LauncherSearchEmailsTest, AnOpenedEmailReportsWhetherItsModeWasChosen)
{
    const std::shared_ptr<SearchEventLog> log = SearchEventLog::installed();
    const auto uninstall = qScopeGuard([] { RemoteLog::install(nullptr); });
    test::TestBackend backend;
    LauncherController launcher;
    LauncherServices services;
    services.client = [&] { return backend.sharedClient(); };
    LauncherSearchView view(launcher, services);
    EmailSearchController& emails = view.model().emails();
    emails.setDebounce(std::chrono::milliseconds(0));
    ASSERT_TRUE(waitUntil([&] { return emails.isAvailable() == true; }));
    view.model().setScope(MacSearchScope::emails);
    view.field()->setText(QStringLiteral("budget"));
    ASSERT_TRUE(waitUntil([&] { return emails.phase() == EmailSearchController::Phase::loaded && !emails.items().empty(); }));
    // Moves the selection to the first email row and presses Return.
    const auto openFirstEmail = [&] {
        auto* rows = static_cast<LauncherSearchRows*>(view.list()->model());
        int line = 0;
        while (line < rows->rowCount()
               && !(rows->line(line).row && std::holds_alternative<MacSearchEmailRow>(rows->line(line).row->value)))
            ++line;
        ASSERT_LT(line, rows->rowCount()) << "no email row";
        openLine(view, line);
    };
    openFirstEmail();
    emails.setModeOverride(EmailSearchMode::gmail);
    ASSERT_TRUE(waitUntil([&] { return emails.phase() == EmailSearchController::Phase::loaded && !emails.items().empty(); }));
    openFirstEmail();

    EXPECT_EQ(log->entries,
              (std::vector<SearchEventLog::Entry>{
                  searchEvent("search_scope_selected", {{"scope", "emails"}}),
                  searchEvent("search_result_opened", {{"scope", "emails"}, {"kind", "email"}, {"emailMode", "automatic"}}),
                  searchEvent("search_result_opened", {{"scope", "emails"}, {"kind", "email"}, {"emailMode", "chosen"}}),
              }));
}

TEST(LauncherSearchEmailsTest, TheEmailControlsInLightAndDark)
{
    test::TestBackend backend;
    LauncherController launcher;
    LauncherServices services;
    services.client = [&] { return backend.sharedClient(); };
    const auto followSystem = qScopeGuard([] { Appearance::shared().setOverride(std::nullopt); });
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        LauncherSearchView view(launcher, services);
        view.resize(640, 480);
        view.show();
        view.model().emails().setDebounce(std::chrono::milliseconds(0));
        ASSERT_TRUE(waitUntil([&] { return view.emails().capabilities().has_value(); }));
        view.model().setScope(MacSearchScope::emails);
        view.field()->setText(QStringLiteral("from:dana budget"));
        ASSERT_TRUE(waitUntil([&] { return view.emails().phase() == EmailSearchController::Phase::loaded; }));
        ASSERT_NE(view.findChild<QLabel*>(QStringLiteral("launcher-email-operator-note")), nullptr);
        endAnimations(view);
        QCoreApplication::processEvents();
        EXPECT_FALSE(isBlank(takeScreenshot(view, dark ? QStringLiteral("launcher-email-controls-dark")
                                                       : QStringLiteral("launcher-email-controls-light"))));
    }
}

} // namespace

namespace {

// The tabs and settings the launcher's actions reach, without a host for the main window.
struct StateOnly : LauncherAppState {
    QStringList opened;
    std::vector<std::optional<MacSettingsSection>> settings;
    QString openTab(MacSection, std::optional<QString> itemId, QString, MacViewHint) override
    {
        opened << itemId.value_or(QString());
        return {};
    }
    void replaceTabItem(QString, std::optional<QString>, QString, std::optional<QString>) override {}
    void startRecording(std::optional<MemoryType>) override {}
    void newDocument(std::optional<TaskActionType>) override {}
    void showSettings(std::optional<MacSettingsSection> section) override { settings.push_back(section); }
    QString makeTrackingId() override { return {}; }
};

// The names assistive technology reads under an element, of the elements it is told are shown.
QStringList readNames(QAccessibleInterface* element)
{
    QStringList names;
    if (!element || element->state().invisible)
        return names;
    names << element->text(QAccessible::Name);
    for (int i = 0; i < element->childCount(); ++i)
        names << readNames(element->child(i));
    return names;
}

} // namespace

// The selection is the model's place among the selectable rows: results that arrive within one
// search leave it at its place, so the row lit and the one Return opens are the row standing there.
TEST_F(LauncherPanelTest, ResultsArrivingWithinASearchKeepTheSelectionsPlace)
{
    StateOnly state;
    launcher.appState = &state;
    launcher.present(LauncherMode::search);
    auto* search = qobject_cast<LauncherSearchView*>(panel().content());
    ASSERT_NE(search, nullptr);
    QTest::keyClicks(field(), QStringLiteral("plan"));
    ASSERT_TRUE(waitUntil([&] { return search->model().selectableRows().size() == 2; }));
    press(Qt::Key_Down);
    ASSERT_EQ(search->selection(), 1);
    ASSERT_EQ(search->model().selectedRow()->id(), MacSearchRow{catalog().items[1]}.id());
    // A thread that also matches arrives ahead of the lit memory.
    MacBrowseCatalog more = catalog();
    more.items.emplace_back(MacSearchResult::Kind::thread, QStringLiteral("t2"), QStringLiteral("Plan review"), QString(),
                            QString(), Timestamp{});
    search->model().setCatalog(std::make_shared<const MacBrowseCatalog>(std::move(more)));
    search->model().refreshLocalSections();
    ASSERT_EQ(search->model().selectableRows().size(), 3u);
    EXPECT_EQ(search->selection(), 1);
    const std::optional<MacSearchRow> standing = search->model().selectedRow();
    ASSERT_TRUE(standing);
    EXPECT_EQ(standing->id(), MacSearchRow{search->model().selectableRows()[1]}.id());
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(search->list());
    ASSERT_NE(list, nullptr);
    QStringList lit;
    for (int i = 0; i < list->childCount(); ++i) {
        if (list->child(i)->state().selected)
            lit << list->child(i)->text(QAccessible::Name);
    }
    EXPECT_EQ(lit, QStringList{QStringLiteral("Thread, Plan review")});
    press(Qt::Key_Return);
    EXPECT_EQ(launcher.mode(), LauncherMode::hidden);
    EXPECT_EQ(state.opened, QStringList{QStringLiteral("t2")});
}

// Each showing is an opening: a search view kept from the last one plays its rows' entrance again.
TEST_F(LauncherPanelTest, AKeptSearchViewPlaysItsEntranceAtEachShowing)
{
    MotionPreference::shared().setOverride(false);
    const auto restore = qScopeGuard([] { MotionPreference::shared().setOverride(std::nullopt); });
    launcher.present(LauncherMode::search);
    QPointer<LauncherSearchView> search = qobject_cast<LauncherSearchView*>(panel().content());
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->stagger().isOpening());
    endAnimations(panel());
    ASSERT_FALSE(search->stagger().isOpening());
    // A row seen once the opening is over shows at once.
    EXPECT_EQ(search->stagger().look(QStringLiteral("row"), 0).opacity, 1);
    launcher.dismiss(LauncherDismissReason::cancel);
    for (auto& step : orderOuts)
        step();
    orderOuts.clear();
    launcher.present(LauncherMode::search);
    ASSERT_EQ(panel().content(), search.data()) << "the untouched view starts over in place";
    EXPECT_TRUE(search->stagger().isOpening());
    EXPECT_LT(search->stagger().look(QStringLiteral("row"), 0).opacity, 1) << "the row enters again";
}

// The hint bar hands the user to the Shortcuts settings also when the host is gone: the launcher
// closes and the application state opens the page. Its chevron is 10 pt semibold.
TEST_F(LauncherPanelTest, TheHintBarOpensTheShortcutsSettingsEvenWithoutAHost)
{
    StateOnly state;
    launcher.appState = &state;
    launcher.present(LauncherMode::search);
    ASSERT_TRUE(launcher.showsShortcutHint());
    endAnimations(panel());
    for (const bool dark : {false, true}) {
        // The card is made again in the other appearance.
        Appearance::shared().setOverride(dark);
        auto* hint = panel().findChild<QAbstractButton*>(QStringLiteral("launcher-shortcut-hint"));
        ASSERT_NE(hint, nullptr);
        auto* chevron = hint->findChild<QLabel*>(QStringLiteral("launcher-shortcut-hint-chevron"));
        ASSERT_NE(chevron, nullptr);
        EXPECT_EQ(chevron->size(), QSize(10, 10));
        const qreal ratio = chevron->devicePixelRatioF();
        const auto drawn = [&](Symbols::Weight weight) {
            return Symbols::pixmap(QStringLiteral("chevron.right"), QRectF(0, 0, 10, 10), weight, Palette::mutedInk(), ratio).toImage();
        };
        EXPECT_EQ(chevron->pixmap().toImage(), drawn(Symbols::Weight::semibold)) << dark;
        EXPECT_NE(chevron->pixmap().toImage(), drawn(Symbols::Weight::regular)) << dark;
    }
    panel().findChild<QAbstractButton*>(QStringLiteral("launcher-shortcut-hint"))->click();
    EXPECT_EQ(launcher.mode(), LauncherMode::hidden);
    EXPECT_EQ(state.settings, (std::vector<std::optional<MacSettingsSection>>{MacSettingsSection::shortcuts}));
}

// The results list stands 8 below the divider, and the selected row's highlight is the row's own
// height: the looks of the list by place and size, in both appearances.
TEST_F(LauncherPanelTest, TheResultsListIsPaddedAndItsHighlightIsTheRowsHeight)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        Appearance::shared().setOverride(dark);
        launcher.present(LauncherMode::search);
        auto* search = qobject_cast<LauncherSearchView*>(panel().content());
        ASSERT_NE(search, nullptr);
        endAnimations(panel());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QListView* list = search->list();
        auto* area = search->findChild<QWidget*>(QStringLiteral("launcher-search-area"));
        ASSERT_TRUE(list->isVisible() && area);
        // The "New chat" row comes first and is selected.
        const auto* rows = qobject_cast<const LauncherSearchRows*>(list->model());
        ASSERT_NE(rows, nullptr);
        const QRect first = rows->body(0, list->visualRect(rows->index(0)));
        EXPECT_EQ(first.height(), 38);
        EXPECT_EQ(list->viewport()->mapTo(area, first.topLeft()).y(), 8);
        EXPECT_EQ(area->height(), search->resultsHeight());
        const QImage shot = takeScreenshot(panel(), dark ? QStringLiteral("launcher-search-list-dark")
                                                         : QStringLiteral("launcher-search-list-light"));
        const qreal ratio = shot.devicePixelRatio();
        // Down the row's right part, where it shows nothing but the wash.
        const QPoint centre = list->viewport()->mapTo(&panel(), QPoint(first.right() - 40, first.center().y()));
        const int x = int(centre.x() * ratio);
        const QColor wash = shot.pixelColor(x, int(centre.y() * ratio));
        int top = int(centre.y() * ratio);
        while (top > 0 && shot.pixelColor(x, top - 1) == wash)
            --top;
        int bottom = int(centre.y() * ratio);
        while (bottom + 1 < shot.height() && shot.pixelColor(x, bottom + 1) == wash)
            ++bottom;
        const QPoint rowTop = list->viewport()->mapTo(&panel(), first.topLeft());
        EXPECT_EQ(top, int(rowTop.y() * ratio));
        EXPECT_EQ(bottom - top + 1, int(38 * ratio));
        launcher.dismiss(LauncherDismissReason::cancel);
        for (auto& step : orderOuts)
            step();
        orderOuts.clear();
    }
}

// A list taller than its ceiling scrolls its padding with its rows: the viewport and its scroll
// bar fill the area, a row scrolled past the top is cut at the area's top edge, the last row ends
// 8 above the area's bottom, and a click in the padding opens nothing.
TEST_F(LauncherPanelTest, TheResultsListsPaddingScrollsWithItsRows)
{
    launcher.searchCatalogCache = std::make_shared<const MacBrowseCatalog>(plansOfFourKinds());
    launcher.present(LauncherMode::search);
    auto* search = qobject_cast<LauncherSearchView*>(panel().content());
    ASSERT_NE(search, nullptr);
    QListView* list = search->list();
    auto* area = search->findChild<QWidget*>(QStringLiteral("launcher-search-area"));
    const auto* rows = qobject_cast<const LauncherSearchRows*>(list->model());
    ASSERT_TRUE(area && rows);
    QTest::keyClicks(field(), QStringLiteral("plan"));
    ASSERT_TRUE(waitUntil([&] { return !search->model().isSearching() && rows->totalHeight() > search->resultsHeight(); }));
    endAnimations(panel());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    ASSERT_TRUE(list->isVisible());
    QScrollBar* bar = list->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the list is taller than its ceiling";
    EXPECT_EQ(list->viewport()->mapTo(area, QPoint()).y(), 0);
    EXPECT_EQ(list->viewport()->height(), area->height());
    EXPECT_EQ(bar->height(), area->height());
    const auto bodyInArea = [&](int line) {
        const QRect body = rows->body(line, list->visualRect(rows->index(line)));
        return QRect(list->viewport()->mapTo(area, body.topLeft()), body.size());
    };

    // At rest the first line's body lies 8 below the area's top.
    EXPECT_EQ(bodyInArea(0).top(), 8);

    // A few pixels past the padding, the line on the area's top edge is cut by it.
    bar->setValue(rows->padding + 5);
    const QPoint edge = list->viewport()->mapFrom(area, QPoint(40, 0));
    const QModelIndex cut = list->indexAt(edge);
    ASSERT_TRUE(cut.isValid()) << "no empty band at the top";
    EXPECT_EQ(bodyInArea(cut.row()).top(), -5);

    // At the end the last row ends 8 above the area's bottom.
    bar->setValue(bar->maximum());
    const int last = rows->rowCount() - 1;
    EXPECT_EQ(bodyInArea(last).bottom() + 1, area->height() - 8);
    // A click in the padding under the last row opens nothing.
    ASSERT_GE(rows->line(last).selectable, 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->viewport()->mapFrom(area, QPoint(40, area->height() - 3)));
    EXPECT_EQ(launcher.mode(), LauncherMode::search);

    // The keys still bring the selected row into view at either end.
    bar->setValue(0);
    while (search->selection() + 1 < rows->selectableCount())
        press(Qt::Key_Down);
    endAnimations(panel());
    EXPECT_TRUE(area->rect().contains(bodyInArea(rows->lineOfSelectable(search->selection()))));
    while (search->selection() > 0)
        press(Qt::Key_Up);
    endAnimations(panel());
    EXPECT_TRUE(area->rect().contains(bodyInArea(rows->lineOfSelectable(0))));
}

// The keys scroll just far enough to show the selected row: the column's padding beyond the first
// and the last row stays out of view, and so does the title above a section's first row.
TEST_F(LauncherPanelTest, TheKeysScrollJustFarEnoughToShowTheSelectedRow)
{
    launcher.searchCatalogCache = std::make_shared<const MacBrowseCatalog>(plansOfFourKinds());
    launcher.present(LauncherMode::search);
    auto* search = qobject_cast<LauncherSearchView*>(panel().content());
    ASSERT_NE(search, nullptr);
    QListView* list = search->list();
    const auto* rows = qobject_cast<const LauncherSearchRows*>(list->model());
    ASSERT_NE(rows, nullptr);
    endAnimations(panel());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    ASSERT_GT(list->verticalScrollBar()->maximum(), 0) << "the list is taller than its ceiling";
    const auto bodyOf = [&](int line) { return rows->body(line, list->visualRect(rows->index(line))); };
    const auto selected = [&] {
        endAnimations(panel());
        return bodyOf(rows->lineOfSelectable(search->selection()));
    };

    // Up from "New chat", the first line, wraps to the last row: its bottom meets the list's.
    press(Qt::Key_Up);
    EXPECT_EQ(search->selection() + 1, rows->selectableCount());
    EXPECT_EQ(selected().bottom() + 1, list->viewport()->height());
    // Down wraps back to "New chat": its top meets the list's.
    press(Qt::Key_Down);
    EXPECT_EQ(search->selection(), 0);
    EXPECT_EQ(selected().top(), 0);

    // Down past the list's foot and back up to the first row under a title: the row stands at the
    // top, the title above it out of view.
    QTest::keyClicks(field(), QStringLiteral("plan"));
    ASSERT_TRUE(waitUntil([&] { return !search->model().isSearching(); }));
    for (int i = 0; i < 8; ++i)
        press(Qt::Key_Down);
    ASSERT_GT(list->verticalScrollBar()->value(), 0);
    while (search->selection() > 0)
        press(Qt::Key_Up);
    const int first = rows->lineOfSelectable(0);
    ASSERT_GT(first, 0);
    ASSERT_TRUE(rows->line(first - 1).header) << "the first row opens a titled section";
    EXPECT_EQ(selected().top(), 0);
    EXPECT_EQ(bodyOf(first - 1).bottom() + 1, 0);
}

// Key caps are drawn, not read: in no mode or stage does assistive technology read one.
TEST_F(LauncherPanelTest, NoKeyCapIsReadInAnyMode)
{
    const QStringList caps{QStringLiteral("esc"), QStringLiteral("⏎"), QStringLiteral("Ctrl+⏎")};
    const auto readCaps = [&] {
        endAnimations(panel());
        QStringList read;
        for (const QString& name : readNames(QAccessible::queryAccessibleInterface(&panel()))) {
            if (caps.contains(name))
                read << name;
        }
        return read;
    };
    for (const LauncherMode mode : {LauncherMode::search, LauncherMode::create, LauncherMode::importFile}) {
        launcher.present(mode);
        EXPECT_EQ(readCaps(), QStringList()) << int(mode);
    }
    launcher.present(LauncherMode::create);
    auto* create = qobject_cast<LauncherCreateView*>(panel().content());
    ASSERT_NE(create, nullptr);
    create->open(LauncherCreateItem::make({}).back());
    ASSERT_TRUE(create->stage());
    EXPECT_EQ(readCaps(), QStringList()) << "task stage";
}

// The microphone menu beside the Voice section's title is written in the secondary ink, in both
// appearances, not in the buttons' ink.
TEST_F(LauncherPanelTest, TheVoiceSectionsMicrophoneMenuIsInTheSecondaryInk)
{
    FakeAudioHardware hardware;
    hardware.addMicrophone(1, QStringLiteral("desk"), QStringLiteral("Desk Mic"));
    AccountState account;
    LauncherServices services;
    services.account = &account;
    services.audio = &hardware;
    for (const auto& [dark, ink] : {std::pair{false, "#737373"}, std::pair{true, "#a39b95"}}) {
        Appearance::shared().setOverride(dark);
        LauncherCreateView create(launcher, services);
        auto* microphone = create.findChild<MacMicrophoneMenu*>(QStringLiteral("launcher-microphone"));
        ASSERT_NE(microphone, nullptr);
        microphone->ensurePolished();
        EXPECT_EQ(hex(microphone->palette().color(QPalette::ButtonText)), ink) << dark;
        EXPECT_EQ(microphone->icon().pixmap(11, 11).toImage(), Symbols::icon(QStringLiteral("mic.fill"), 11, Palette::mutedInk()).pixmap(11, 11).toImage()) << dark;
    }
}
