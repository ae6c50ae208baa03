/*
 * Builds the app's Mac detail screens directly, without panes or services, and checks three
 * things: what each keeps of its constructor arguments, which defaults keys it reads and writes,
 * and where the document toolbar's commands go. A single fixture supplies one defaults store, one
 * tab session and the fakes, so the screens of a test share state through them. The first two
 * tests are tables of lambdas walked by a loop; the last two drive the toolbar's buttons against
 * the editor command router held in the session. The screens are neither shown nor given an event
 * loop here.
 */
#include "app/AppState.h"
#include "app/MacTabSession.h"
#include "app/MacViewEnvironment.h"
#include "audio/FakeAudioHardware.h"
#include "auth/AccountIndexStore.h"
#include "auth/AuthState.h"
#include "auth/KeychainTokenStore.h"
#include "auth/LocalWork.h"
#include "chat/views/MacChatView.h"
#include "core/AppStorageRoots.h"
#include "core/Defaults.h"
#include "documents/DocumentTabState.h"
#include "documents/views/MacDocumentDetailView.h"
#include "documents/views/MacDocumentsEmptyView.h"
#include "documents/views/MacMarkdownToolbar.h"
#include "email/views/MacEmailDetailView.h"
#include "home/views/MacDigestDetailView.h"
#include "imports/ImportCoordinator.h"
#include "imports/views/ImportSheetView.h"
#include "logging/views/MacDebugInspectorView.h"
#include "memories/MemoryTabState.h"
#include "memories/views/MacMemoriesEmptyView.h"
#include "memories/views/MacMemoryDetailView.h"
#include "people/ContactsStore.h"
#include "people/PersonPageCache.h"
#include "people/views/MacPersonDetailView.h"
#include "recording/views/MacRecordingView.h"
#include "support/Screenshot.h"
#include "tasks/TaskTabState.h"
#include "tasks/views/MacTaskDetailView.h"
#include "tasks/views/MacTaskFlowNavigation.h"
#include "threads/ThreadDetailScreenController.h"
#include "threads/views/MacThreadDetailView.h"
#include "ui/Appearance.h"
#include "ui/MacListNavHeader.h"
#include "work/views/MacWorkListView.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QToolButton>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>

namespace keldra {
namespace {

// GoogleTest builds a new fixture for each test, so the temporary folder, the store and the
// session start fresh every time. The members depend on their declaration order: C++ initialises
// them top to bottom and destroys them in reverse, and later ones take references to earlier ones.
class NeighbourScreensTest : public ::testing::Test {
protected:
    // Appearance::shared() is one object for the whole process and outlives the fixture, so an
    // override left in place would carry into the next test.
    void TearDown() override { Appearance::shared().setOverride(std::nullopt); }

    // Reads dir, so dir has to be declared before defaults, whose initialiser calls this. The
    // binding test also uses it to open a second Defaults on the same file.
    QString defaultsPath() const { return dir.filePath(QStringLiteral("defaults.json")); }

    // A Thread screen with no services: it never loads.
    std::unique_ptr<MacThreadDetailView> threadScreen(const QString& threadId, const QString& tabId)
    {
        // The services come from a callback, and this one returns an empty optional. The
        // controller still gets the fixture's session, which is what the thread case compares.
        auto controller = std::make_unique<ThreadDetailScreenController>(
            appState, [] { return std::optional<ThreadDetailScreenController::Services>(); }, threadId, tabId, session);
        // The view takes ownership of the controller, so a test has just the view to keep alive.
        return std::make_unique<MacThreadDetailView>(defaults, std::move(controller));
    }

    // Compares the shared pointers themselves, so an equal but separate session, or a null one,
    // reads as "another session". Turning the answer into text lets it sit in the same list as the
    // ids.
    QString sessionText(const std::shared_ptr<MacTabSession>& given) const
    {
        return given == session ? QStringLiteral("session") : QStringLiteral("another session");
    }

    // Must stay the first member: the paths of defaults and roots are made from it, and being
    // destroyed last it removes the folder after the objects that use it are gone.
    QTemporaryDir dir;
    Defaults defaults{defaultsPath()};
    AppStorageRoots roots{dir.filePath(QStringLiteral("support/")), dir.filePath(QStringLiteral("caches/"))};
    LocalWork localWork;
    ImportCoordinator imports{roots, localWork};
    AppState appState;
    AuthState auth{KeychainTokenStore::inMemoryStore(), std::make_shared<AccountIndexStore>(nullptr),
                   {.defaults = &defaults}};
    // No services: the memory screen keeps its spinner.
    MacViewEnvironment env{appState, auth, defaults};
    // A microphone that never starts: the recording screen shows without recording.
    test::FakeAudioHardware hardware = [] {
        // The lambda runs on the spot, so the failure count is set while the member is being
        // initialised and no test can receive the hardware without it.
        test::FakeAudioHardware made;
        made.engineStartFailures = 1'000;
        return made;
    }();
    // Created with "T1", while most cases pass other tab ids, T2 to T7, some of them with this
    // same session. A view that reported the session's id in place of its own argument would
    // therefore fail.
    std::shared_ptr<MacTabSession> session =
        std::make_shared<MacTabSession>(QStringLiteral("T1"), MacSection::home, QStringLiteral("a7"), true);
    ContactsStore contacts;
    PersonPageCache personPages;
};

// Writes a bool as text so that it can be compared inside a QStringList.
QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString orNone(const std::optional<QString>& value)
{
    // An absent value and the literal text "none" come out the same, so a case should not use
    // "none" as a real value.
    return value.value_or(QStringLiteral("none"));
}

// What the placeholder shows: the list title row, else the sheet's or page's title, else the
// recording screen's error.
QString shownText(const QWidget& screen)
{
    // findChild searches the whole subtree and ignores visibility, so a hidden header or label
    // counts as well. The header is tried first and wins over any label.
    if (const auto* header = screen.findChild<MacListNavHeader*>())
        return QStringLiteral("list: ") + header->title();
    // The order decides when a screen holds several of these labels: the first name found gives
    // the text, and later names are not looked at.
    for (const char* name :
         {"task-detail-crumb", "import-title", "recording-error-banner-text", "new-item-title",
          "email-unopenable-title", "debug-inspector.title"}) {
        if (const auto* label = screen.findChild<QLabel*>(QLatin1String(name)))
            return label->text();
    }
    // Qt treats a null QString as equal to an empty one, so a screen with no such label and a
    // screen whose label is blank give the same result.
    return {};
}

// Each case is built, asked for what it kept, then searched for its text. To add a screen, add a
// row whose expected list has the same order as the list its builder fills.
TEST_F(NeighbourScreensTest, ScreensKeepWhatThePanesGaveThemAndShowTheirPlaceholder)
{
    // Carries the screen out of the builder together with the values read from it, so the screen
    // is still alive when its text is looked up.
    struct Built {
        std::unique_ptr<QWidget> screen;
        QStringList kept;
    };
    struct Case {
        const char* name;
        // A builder rather than a ready screen: each one is made inside the loop and destroyed at
        // the end of its turn, so two screens of this table do not exist at once.
        std::function<Built()> build;
        QStringList kept;
        QString shown;
    };
    TaskFlowRouter& router = session->state<TaskTabState>().flowRouter();
    // Compares addresses, so a copy of the router would be reported as another one. The flow has
    // to work on the very router the session holds.
    const auto routerText = [&router](const TaskFlowRouter& given) {
        return &given == &router ? QStringLiteral("router") : QStringLiteral("another router");
    };
    const Case cases[] = {
        {"chat with an initial message",
         [&] {
             auto view = std::make_unique<MacChatView>(env,
                 MacChatView::Arguments{.initialMessage = "Plan my week", .tabId = "T1", .owningItemId = "a7",
                     .session = session});
             // The values are read before the view is moved. Braced initialisers run left to
             // right, so in Built{std::move(view), ...} a later view-> would go through a null
             // pointer.
             const MacChatView::Arguments& given = view->arguments();
             // The case leaves conversationId and transcriptId unset, hence "none" twice. It sets
             // neither sectionPageSize nor bottomAnchorId, so 80 and mac-chat-bottom pin what the
             // view holds when its caller omits them.
             const QStringList kept{orNone(given.conversationId), orNone(given.transcriptId),
                 orNone(given.initialMessage), given.tabId, given.owningItemId, sessionText(given.session),
                 QString::number(given.sectionPageSize), given.bottomAnchorId};
             return Built{std::move(view), kept};
         },
         // A real screen now: no placeholder text.
         {"none", "none", "Plan my week", "T1", "a7", "session", "80", "mac-chat-bottom"}, QString()},
        {"memory",
         [&] {
             auto view = std::make_unique<MacMemoryDetailView>(env, "m1", "T2", session, true);
             const QStringList kept{view->memoryId(), view->tabId(), sessionText(view->session()),
                 flag(view->isActive())};
             return Built{std::move(view), kept};
         },
         {"m1", "T2", "session", "true"}, ""},
        {"memories start", [&] { return Built{std::make_unique<MacMemoriesEmptyView>(defaults, appState), {}}; }, {},
         "New Memory"},
        {"task detail",
         [&] {
             auto view = std::make_unique<MacTaskDetailView>(env, "t1", "T3", session);
             const QStringList kept{view->taskId(), view->tabId(), sessionText(view->session())};
             return Built{std::move(view), kept};
         },
         {"t1", "T3", "session"}, "Task"},
        {"task flow",
         [&] {
             auto view = std::make_unique<MacTaskFlowNavigation>(env, "t1", "Ship it", false, router, "T3",
                                                                 MacViewHint::plan);
             // The hint is compared in its raw text form, so this row also pins that
             // MacViewHint::plan is written as "plan".
             const QStringList kept{view->taskId(), view->taskTitle(), flag(view->hasExistingPlan()),
                 routerText(view->router()), view->tabId(), mac_view_hint::toRaw(view->viewHint())};
             return Built{std::move(view), kept};
         },
         // The flow shows once its draft check has run.
         {"t1", "Ship it", "false", "router", "T3", "plan"}, ""},
        {"task flow without a title",
         [&] {
             auto view = std::make_unique<MacTaskFlowNavigation>(env, "t2", "", true, router, "T3",
                                                                 MacViewHint::default_);
             // Covers just what differs from the row above, the title and the plan flag. Here the
             // flag is true, so a view that ignored the argument could not pass both rows.
             const QStringList kept{view->taskTitle(), flag(view->hasExistingPlan())};
             return Built{std::move(view), kept};
         },
         {"", "true"}, ""},
        {"document",
         [&] {
             auto view = std::make_unique<MacDocumentDetailView>(defaults, "d1", "T4", session, true);
             // The last value comes from the toolbar the view made for itself: on a document
             // screen it must not be the embedded kind.
             const QStringList kept{view->assetId(), view->tabId(), sessionText(view->session()),
                 flag(view->isActive()), flag(view->toolbar()->isEmbedded())};
             return Built{std::move(view), kept};
         },
         {"d1", "T4", "session", "true", "false"}, QString() /* loading: without services it never loads */},
        {"documents start", [&] { return Built{std::make_unique<MacDocumentsEmptyView>(appState), {}}; }, {}, "New Document"},
        {"digest",
         [&] {
             auto view = std::make_unique<MacDigestDetailView>(env, "2026-01-05", "T5");
             const QStringList kept{view->date(), view->tabId()};
             return Built{std::move(view), kept};
         },
         {"2026-01-05", "T5"}, QString() /* a plain fill until it comes on screen */},
        {"thread",
         [&] {
             auto view = threadScreen("digest:", "T6");
             const QStringList kept{view->threadId(), view->tabId(), sessionText(view->session())};
             return Built{std::move(view), kept};
         },
         {"digest:", "T6", "session"}, QString() /* its loading skeleton: signed out, it never loads */},
        {"email",
         [&] {
             auto view = std::make_unique<MacEmailDetailView>("e1", "T7", env);
             const QStringList kept{view->itemId(), view->tabId()};
             return Built{std::move(view), kept};
         },
         {"e1", "T7"}, "This email can't be opened"},
        {"person",
         [&] {
             auto view = std::make_unique<MacPersonDetailView>(
                 "ada@example.com", MacPersonDetailView::Services{appState, {}, contacts, personPages});
             const QStringList kept{view->address()};
             return Built{std::move(view), kept};
         },
         {"ada@example.com"}, QString() /* its spinner: signed out, it never loads */},
        {"recording, then its tab shows",
         [&] {
             auto view = std::make_unique<MacRecordingView>(appState, hardware, false);
             // Not const like the other lists, because it is read twice: once as constructed with
             // false, and again after the change, giving "false", "true".
             QStringList kept{flag(view->isActive())};
             // Activation happens before the view is handed back, so the error text is looked up
             // on a screen that has already been told its tab is showing.
             view->setIsActive(true);
             kept << flag(view->isActive());
             return Built{std::move(view), kept};
         },
         {"false", "true"}, "Microphone permission denied. Please enable it in Settings."},
        {"work list", [&] { return Built{std::make_unique<MacWorkListView>(env), {}}; }, {}, "list: Work"},
        {"import sheet",
         [&] {
             auto view = std::make_unique<ImportSheetView>(
                 imports, std::vector<WorkspaceItem>{{.id = "w1", .name = "Studio"}, {.id = "w2", .name = "Lab"}});
             // Checks by address that the sheet works on the fixture's coordinator and not on a
             // copy.
             QStringList kept{&view->coordinator() == &imports ? "coordinator" : "another coordinator"};
             // Each workspace becomes one string, such as "w1 Studio", so the comparison covers
             // id, name and order together.
             for (const WorkspaceItem& workspace : view->workspaces())
                 kept << workspace.id + u' ' + workspace.name;
             return Built{std::move(view), kept};
         },
         {"coordinator", "w1 Studio", "w2 Lab"}, ""},
        {"debug inspector", [&] { return Built{std::make_unique<MacDebugInspectorView>(env), {}}; }, {}, "Inspector"},
    };
    for (const Case& test : cases) {
        // The cases share the two expectations below, so without the trace a failure would not say
        // which screen it belongs to.
        SCOPED_TRACE(test.name);
        const Built built = test.build();
        // List equality covers length and order, so a value in the wrong position fails as surely
        // as a wrong value.
        EXPECT_EQ(built.kept, test.kept);
        EXPECT_EQ(shownText(*built.screen), test.shown);
    }
}

// A value of the same type that differs from the current one.
QVariant anotherValue(const QVariant& current, const char* writer)
{
    // The result keeps the type of the current value, because the caller passes its typeId on to
    // storedValue. For example true gives false, 360.0 gives 401.5, and a string gives the
    // writer's name.
    switch (current.typeId()) {
    case QMetaType::Bool:
        return !current.toBool();
    case QMetaType::Double:
        // 41.5 has an exact binary form, so the sum survives an exact comparison later on.
        return current.toDouble() + 41.5;
    default:
        // Writers of one key have different names, so each write differs from the one before it. A
        // QString is built because a bare char pointer would not carry the type wanted here.
        return QString::fromLatin1(writer);
    }
}

// The key's value as the store holds it; invalid when it holds no value of that type.
QVariant storedValue(const Defaults& stored, const QString& key, int typeId)
{
    // An empty optional becomes an invalid QVariant, which equals no valid one. That keeps a
    // stored false apart from a key that was not written at all.
    const auto toVariant = [](const auto& value) { return value ? QVariant(*value) : QVariant(); };
    // Picks the accessor by type, following the same three branches as anotherValue. A new kind of
    // value needs a branch in both.
    switch (typeId) {
    case QMetaType::Bool:
        return toVariant(stored.optionalBool(key));
    case QMetaType::Double:
        return toVariant(stored.optionalDouble(key));
    default:
        return toVariant(stored.string(key));
    }
}

// All screens live side by side on one store. The first loop has to run before the second, since
// after the first write the defaults can no longer be seen.
TEST_F(NeighbourScreensTest, BoundKeysReadTheirDefaultsAndEveryBinderSeesAWrite)
{
    // One row per screen and key: read and write go through the screen's own accessors, while key
    // and fallback say what should lie behind them.
    struct KeyBinding {
        const char* owner;
        QString key;
        QVariant fallback;
        std::function<QVariant()> read;
        std::function<void(const QVariant&)> write;
    };
    // The chat and memory screens reach the store through env, the others take defaults directly.
    // Both ways lead to the same Defaults object, which is what lets one screen's write show in
    // another.
    MacChatView chat(env, {.tabId = "T1", .session = session});
    MacMemoryDetailView memory(env, "m1", "T2", session, true);
    MacMemoriesEmptyView memoriesStart(defaults, appState);
    MacDocumentDetailView document(defaults, "d1", "T4", session, true);
    const auto threadView = threadScreen("h1", "T6");
    // The lambdas capture this reference, so threadView has to stay alive for as long as the
    // bindings are used.
    MacThreadDetailView& thread = *threadView;
    // The first three rows share one key and test that a write travels between screens. Each
    // remaining key has a single row, so there the screen reads back its own write.
    const KeyBinding bindings[] = {
        {"chat model", "keldra_selected_chat_model", QStringLiteral("gpt-6-sol"),
         [&] { return chat.selectedModelId(); },
         [&](const QVariant& v) { chat.setSelectedModelId(v.toString()); }},
        {"memory chat model", "keldra_selected_chat_model", QStringLiteral("gpt-6-sol"),
         [&] { return memory.selectedChatModelId(); },
         [&](const QVariant& v) { memory.setSelectedChatModelId(v.toString()); }},
        {"memories start chat model", "keldra_selected_chat_model", QStringLiteral("gpt-6-sol"),
         [&] { return memoriesStart.selectedModelId(); },
         [&](const QVariant& v) { memoriesStart.setSelectedModelId(v.toString()); }},
        {"memory sidebar", "macMemorySidebarOpen", true, [&] { return memory.sidebarOpen(); },
         [&](const QVariant& v) { memory.setSidebarOpen(v.toBool()); }},
        {"memory ask bar", "macChatBarMinimized", false, [&] { return memory.isAskAIMinimized(); },
         [&](const QVariant& v) { memory.setIsAskAIMinimized(v.toBool()); }},
        {"document chat pane", "macDocChatOpen", false, [&] { return document.chatPaneOpen(); },
         [&](const QVariant& v) { document.setChatPaneOpen(v.toBool()); }},
        {"document chat width", "macDocChatWidth", 360.0, [&] { return document.savedChatWidth(); },
         [&](const QVariant& v) { document.setSavedChatWidth(v.toDouble()); }},
        {"document block preview", "macBlockPreviewAllTypes", false, [&] { return document.blockPreviewAllTypes(); },
         [&](const QVariant& v) { document.setBlockPreviewAllTypes(v.toBool()); }},
        {"thread sidebar", "macThreadSidebarOpen", true, [&] { return thread.sidebarOpen(); },
         [&](const QVariant& v) { thread.setSidebarOpen(v.toBool()); }},
    };
    for (const KeyBinding& binding : bindings) {
        SCOPED_TRACE(binding.owner);
        // The fallbacks also fix the type: 360.0 is a double, and that type later selects how the
        // value is changed and how it is looked up.
        EXPECT_EQ(binding.read(), binding.fallback);
    }

    // Each binder writes a value no binder holds yet; every binder of the key reads it back, and the
    // store keeps it under the key itself.
    for (const KeyBinding& writer : bindings) {
        SCOPED_TRACE(writer.owner);
        // Starts from the current value, not the fallback. The chat row turns "gpt-6-sol" into
        // "chat model"; the memory row then reads "chat model" and writes "memory chat model".
        const QVariant next = anotherValue(writer.read(), writer.owner);
        writer.write(next);
        // The writer is among the readers too, so its own getter must reflect the write at once.
        for (const KeyBinding& reader : bindings) {
            if (reader.key == writer.key) {
                EXPECT_EQ(reader.read(), next) << reader.owner;
            }
        }
        // Opens another Defaults on the same path, so the value is looked up by key without going
        // through the screens or the fixture's own store object.
        EXPECT_EQ(storedValue(Defaults(defaultsPath()), writer.key, next.typeId()), next);
    }
}

// Stands in for a real editor and notes each format it is told to apply. Undo and redo are not
// recorded, since those show in the document assigned to textView.
class RecordingEditor final : public MacEditorCommandTarget {
public:
    void apply(MarkdownFormat format) override { applied.push_back(format); }
    std::vector<MarkdownFormat> applied;
};

// Two editors sit in one session, each on the router of its own tab state. Document commands may
// reach the first and must leave the second untouched.
TEST_F(NeighbourScreensTest, DocumentToolbarReachesOnlyTheDocumentEditorAndOnlyWhileItsRouterIsOn)
{
    QTextDocument text;
    // Inserting through a cursor puts an undoable step in the document's history, which gives the
    // undo button something to act on.
    QTextCursor(&text).insertText(QStringLiteral("draft"));
    RecordingEditor documentEditor;
    documentEditor.textView = &text;
    RecordingEditor memoryEditor;
    MacEditorCommandRouter& documentCommands = session->state<DocumentTabState>().editorCommands();
    // The target is set before the view exists, so the toolbar has to pick up an editor that is
    // already there. The next test takes the opposite order.
    documentCommands.setTarget(&documentEditor);
    session->state<MemoryTabState>().editorCommands().setTarget(&memoryEditor);

    MacDocumentDetailView view(defaults, "d1", "T4", session, true);
    const auto button = [&view](const char* name) { return view.toolbar()->findChild<QToolButton*>(name); };
    // Qt ignores click() on a disabled button, so a button that was off would make the next check
    // fail for a misleading reason. The assertion stops the test here instead.
    ASSERT_TRUE(button("undo-edit")->isEnabled());
    button("undo-edit")->click();
    EXPECT_EQ(text.toPlainText(), "");

    // Three clicks follow and one may land: bold while the router is on, italic while it is off,
    // and code once the target is gone.
    button("format-bold")->click();
    documentCommands.setIsActive(false);
    button("format-italic")->click();
    // The router is switched back on before the target is cleared, so the missing target alone
    // accounts for code being dropped.
    documentCommands.setIsActive(true);
    documentCommands.setTarget(nullptr);
    button("format-code")->click();
    EXPECT_EQ(documentEditor.applied, std::vector<MarkdownFormat>{MarkdownFormat::bold});
    EXPECT_TRUE(memoryEditor.applied.empty());

    // A screen built without a session drops every command.
    MacDocumentDetailView detached(defaults, "d1", "T4", nullptr, true);
    EXPECT_FALSE(detached.toolbar()->findChild<QToolButton*>("undo-edit")->isEnabled());
    // No value is compared after this click; it has to return without a session or router behind
    // it.
    detached.toolbar()->findChild<QToolButton*>("format-bold")->click();
}

// The screen's toolbar is made before its editor registers; undo and redo follow whatever the
// editor can undo from then on, and routing being switched off.
TEST_F(NeighbourScreensTest, DocumentToolbarFollowsTheHistoryOfAnEditorThatComesLater)
{
    MacDocumentDetailView view(defaults, "d1", "T4", session, true);
    const auto button = [&view](const char* name) { return view.toolbar()->findChild<QToolButton*>(name); };
    // With no editor registered there is no history to read, so undo starts out disabled.
    EXPECT_FALSE(button("undo-edit")->isEnabled());

    QTextDocument text;
    RecordingEditor editor;
    editor.textView = &text;
    MacEditorCommandRouter& commands = session->state<DocumentTabState>().editorCommands();
    commands.registerTarget(&editor, true);
    // The text arrives after registration, so the button must react to a change in the document
    // and not just to the state it had when the editor registered.
    QTextCursor(&text).insertText(QStringLiteral("draft"));
    ASSERT_TRUE(button("undo-edit")->isEnabled());
    // A fresh edit gives something to undo but nothing to redo; the undo below swaps the two.
    EXPECT_FALSE(button("redo-edit")->isEnabled());
    button("undo-edit")->click();
    EXPECT_EQ(text.toPlainText(), "");
    EXPECT_FALSE(button("undo-edit")->isEnabled());
    ASSERT_TRUE(button("redo-edit")->isEnabled());

    commands.setIsActive(false);
    // The document still holds the redo step at this point. The button is off because of the
    // router, and the click further down shows that the step was kept.
    EXPECT_FALSE(button("redo-edit")->isEnabled());
    commands.setIsActive(true);
    button("redo-edit")->click();
    EXPECT_EQ(text.toPlainText(), "draft");
}

} // namespace
} // namespace keldra
