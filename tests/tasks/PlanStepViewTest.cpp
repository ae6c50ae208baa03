// A plan step on screen against the stand-in: settled, written, stopped; and opened from its plan.

#include "tasks/views/PlanStepView.h"

#include "devserver/AssetShapeData.h"
#include "support/ScreenshotLightAndDark.h"
#include "support/StepHostStub.h"
#include "tasks/PlanStepFixture.h"
#include "tasks/views/DrawsOnList.h"
#include "tasks/views/TaskPlanView.h"
#include "ui/ChoiceList.h"
#include "ui/InlineEditableText.h"
#include "ui/LineLimitedLabel.h"
#include "ui/MenuPicker.h"
#include "ui/Palette.h"

#include <QAccessible>
#include <QApplication>
#include <QCoroTimer>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace keldra {
namespace {

using test::waitUntil;

// The steps run against the fixture's client, manager and server. Drafts that a view asks to open
// are gathered in a list, so that a test can count them.
class PlanStepViewTest : public test::PlanStepFixture {
protected:
    // Takes the inputs by value, so the callback set here does not reach the caller's copy. That
    // callback captures the fixture, which therefore has to outlive the returned view.
    std::unique_ptr<PlanStepView> shown(PlanStepModel::Inputs inputs)
    {
        inputs.onOpenDraft = [this](const QString& id) { opened.push_back(id); };
        auto view = std::make_unique<PlanStepView>(inputs, nullptr, PlanStepModel::Dependencies{client, manager});
        // Without the delay, a test need not sit out a pause before own words are saved.
        view->model().setOwnWordsDelay(std::chrono::milliseconds(0));
        view->resize(640, 520);
        view->show();
        view->activateWindow();
        // Focus and key events need an active window. This is an EXPECT because an ASSERT returns
        // without a value and would not compile in a function that returns the view.
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
        return view;
    }

    // Several buttons may carry the same name, with some of them hidden, so the first one visible
    // within the view wins. The null result stands for "not there yet", which lets callers poll
    // this inside waitUntil.
    static QPushButton* button(const QWidget& view, const char* name)
    {
        const auto found = view.findChildren<QPushButton*>(QString::fromLatin1(name));
        for (QPushButton* candidate : found) {
            if (candidate->isVisibleTo(&view))
                return candidate;
        }
        return nullptr;
    }
};

// Follows one step through its phases in order: settle, pick a stance, write, stop, write again,
// open. Each phase starts from what the one before left behind, so the blocks cannot be reordered.
TEST_F(PlanStepViewTest, ASettledStepIsWrittenStoppedAndWrittenAgain)
{
    PlanStepModel::Inputs inputs = test::briefInputs();
    TaskActionPrompt prompt;
    // Two context points, one with a quote and one without, give the "2 sources" read below, and
    // the single requirement gives the bulleted line.
    prompt.prompt = ActionPromptDetail{std::nullopt,
                                       std::vector<ContextPoint>{{QStringLiteral("Date"), QStringLiteral("Thursday."), QStringLiteral("Thursday works")},
                                                                 {QStringLiteral("Spend"), QStringLiteral("Over plan."), std::nullopt}},
                                       std::nullopt, std::vector<QString>{QStringLiteral("One page")}};
    inputs.prompt = prompt;
    inputs.showsTypePicker = true;
    auto view = shown(inputs);
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("step-instruction"))) << "in every phase";
    // The stances arrive with the load, so their two buttons mark the point from which the settled
    // step can be checked.
    ASSERT_TRUE(waitUntil([&] { return view->findChildren<QPushButton*>(QStringLiteral("stance-option")).size() == 2; }));
    auto* primary = button(*view, "step-primary");
    ASSERT_TRUE(primary);
    EXPECT_EQ(primary->text(), QStringLiteral("Write"));
    auto* sources = view->findChild<DrawsOnButton*>(QStringLiteral("step-context-points"));
    ASSERT_TRUE(sources);
    EXPECT_EQ(sources->accessibleName(), QStringLiteral("2 sources"));
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("step-type"))->isVisibleTo(view.get()));
    auto* type = view->findChild<MenuPicker*>(QStringLiteral("step-type"));
    EXPECT_EQ(type->text(), QStringLiteral("Brief")) << "the up-down mark is drawn, not a character";
    ASSERT_TRUE(type->menu());
    const QList<QAction*> types = type->menu()->actions();
    EXPECT_EQ(types.size(), 15) << "every type but email";
    for (const QAction* item : types) {
        SCOPED_TRACE(item->text().toStdString());
        EXPECT_NE(item->text(), QStringLiteral("Email"));
        EXPECT_FALSE(item->isCheckable()) << "the effective type shows a checkmark symbol";
        EXPECT_FALSE(item->icon().isNull());
    }
    auto* requirements = view->findChild<InlineEditableText*>(QStringLiteral("step-requirements"));
    ASSERT_TRUE(requirements);
    // The bullet belongs to the display only: the requirement was handed in as plain "One page".
    EXPECT_TRUE(requirements->findChild<QLabel*>()->text().startsWith(QStringLiteral("\u2022 One page")));
    test::screenshotsLightAndDark(*view, QStringLiteral("plan-step-settle"));

    view->findChildren<QPushButton*>(QStringLiteral("stance-option")).front()->click();
    // Waits until the pick is saved, so that the write that follows starts from a settled stance.
    ASSERT_TRUE(waitUntil([&] { return view->model().savedStance().option == QStringLiteral("Direct"); }));
    button(*view, "step-primary")->click();
    // The stop button is visible only during a write, so its appearance tells that the click on
    // the primary button took hold.
    ASSERT_TRUE(waitUntil([&] { return button(*view, "step-stop") != nullptr; }));
    EXPECT_EQ(button(*view, "step-primary")->text(), QStringLiteral("Writing…"));
    EXPECT_FALSE(view->findChild<QWidget*>(QStringLiteral("step-type"))->isEnabled());
    test::screenshotsLightAndDark(*view, QStringLiteral("plan-step-writing"));

    // Stopped once the backend has the asset: a stop sent before then is refused (another case).
    ASSERT_TRUE(waitUntil([&] {
        // The id alone is not enough: the model may know it before the log holds a live row for
        // the asset. The optional is tested first because the second half dereferences it.
        const std::optional<QString> asset = view->model().writingAssetId();
        return asset && devserver::liveShapeRow(log(), user, "Asset", asset->toStdString()).has_value();
    }));
    button(*view, "step-stop")->click();
    ASSERT_TRUE(waitUntil([&] { return !view->model().isExecutingAction(); }, std::chrono::seconds(30)));
    // The pointer is used again after the next write has begun, so the view must hide this line
    // rather than delete it.
    auto* stopped = view->findChild<QLabel*>(QStringLiteral("step-stopped"));
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(stopped->isVisibleTo(view.get()));
    EXPECT_EQ(button(*view, "step-primary")->text(), QStringLiteral("Write again"));
    test::screenshotsLightAndDark(*view, QStringLiteral("plan-step-stopped"));

    button(*view, "step-primary")->click();
    // A new writing asset id shows that the second write is under way, and only then can the
    // stopped line be expected to have gone.
    ASSERT_TRUE(waitUntil([&] { return view->model().writingAssetId().has_value(); }));
    EXPECT_FALSE(stopped->isVisibleTo(view.get())) << "a new write hides the stopped line";
    ASSERT_TRUE(waitUntil([&] {
        // Generation is pushed forward on each poll, and only in this last wait. The first write
        // got no such push, which kept it open long enough to be stopped.
        server->advanceGenerations();
        return !view->model().isExecutingAction();
    }, std::chrono::seconds(30)));
    // One draft opened over two writes: the finished one opened its draft and the stopped one did
    // not.
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(button(*view, "step-primary")->text(), QStringLiteral("Open"));
    test::screenshotsLightAndDark(*view, QStringLiteral("plan-step-written"));
}

// The loading line while the step decides, in the muted ink; the host's documents under a divider
// that shows while they do.
TEST_F(PlanStepViewTest, TheLoadingLineIsMutedAndTheDocumentsSitUnderADivider)
{
    // Nothing runs the event loop between construction and the checks, so the load cannot finish
    // in between and the loading line is still there.
    PlanStepView deciding(test::briefInputs(), nullptr, PlanStepModel::Dependencies{client, manager});
    auto* loading = deciding.findChild<QWidget*>(QStringLiteral("step-loading"));
    ASSERT_TRUE(loading) << "the load has not decided yet";
    auto* text = loading->findChild<QLabel*>();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), QStringLiteral("Getting this ready…"));
    EXPECT_EQ(text->palette().color(QPalette::WindowText), Palette::mutedInk());

    auto* documents = new QLabel(QStringLiteral("Documents"));
    // Passing no dependencies skips the load, so the writing layout stands as soon as the
    // constructor returns, with no wait. The documents label is made without a parent and ends up
    // inside the step, which mapTo below relies on, as it needs the step to be an ancestor.
    PlanStepView step(test::briefInputs(), nullptr, std::nullopt, documents);
    step.show();
    auto* divider = step.findChild<QFrame*>(QStringLiteral("step-documents-divider"));
    ASSERT_TRUE(divider) << "without dependencies the step writes at once";
    EXPECT_TRUE(divider->isVisibleTo(&step));
    EXPECT_LT(divider->geometry().top(), documents->mapTo(&step, QPoint(0, 0)).y());
    // Only the host's own widget is hidden here; the divider has to follow by itself, and at once,
    // since no events are processed before the check.
    documents->hide();
    EXPECT_FALSE(divider->isVisibleTo(&step)) << "no divider over documents that show nothing";
}

// A host whose section is a labelled row, made for the step that asks.
class SectionHost : public test::StepHostStub {
public:
    // Makes a new row on each call and records the context, so the number of entries in the list
    // equals the number of sections built. The row belongs to the parent that the step passes in.
    QWidget* stepSection(const CodebaseStepContext& context, QWidget* parent) override
    {
        asked.push_back(context);
        auto* row = new QLabel(QStringLiteral("Codebase"), parent);
        row->setObjectName(QStringLiteral("codebase-section"));
        return row;
    }
    std::vector<CodebaseStepContext> asked;
};

// Only a step the backend lets look at the code offers to choose its folder.
TEST_F(PlanStepViewTest, TheCodebaseSectionShowsOnlyForAStepThatMayLookAtTheCode)
{
    // Declared before the views because their inputs keep a plain pointer to it, and locals are
    // destroyed in reverse order.
    SectionHost host;
    PlanStepModel::Inputs brief = test::briefInputs();
    brief.codebase = &host;
    auto plain = shown(brief);
    // Without this wait the check for a missing section could pass merely because the step had not
    // loaded yet.
    ASSERT_TRUE(waitUntil([&] { return plain->findChildren<QPushButton*>(QStringLiteral("stance-option")).size() == 2; }));
    EXPECT_FALSE(plain->findChild<QLabel*>(QStringLiteral("codebase-section")));
    plain.reset();

    PlanStepModel::Inputs design;
    design.taskId = QStringLiteral("task-demo/launch");
    // The type is what differs from the brief above: the same host is handed to both steps, and
    // only the design step asks it for a section.
    design.action = {QStringLiteral("act-launch-design"), TaskActionType::design, QStringLiteral("Design the launch page"),
                     std::nullopt, std::nullopt};
    design.codebase = &host;
    auto grounded = shown(design);
    ASSERT_TRUE(waitUntil([&] { return grounded->findChild<QLabel*>(QStringLiteral("codebase-section")) != nullptr; }));
    EXPECT_TRUE(grounded->findChild<QLabel*>(QStringLiteral("codebase-section"))->isVisibleTo(grounded.get()));
    grounded->findChildren<QPushButton*>(QStringLiteral("stance-option")).front()->click();
    // The count covers both views: the brief step asked for none, the design step for one, and
    // picking a stance did not ask for another.
    ASSERT_EQ(host.asked.size(), 1u) << "a picked stance keeps the section";
    // The key joins task id and action id with a slash. The task id may hold a slash of its own,
    // as "task-demo/launch" does here.
    EXPECT_EQ(host.asked[0].stepKey(), QStringLiteral("task-demo/launch/act-launch-design"));
    EXPECT_EQ(host.asked[0].kindName, QStringLiteral("design"));
}

// Inside an editor, Ctrl+Return still writes the step, from the words shown: as a click on Write
// would, it ends the edit first. Ctrl+E is no key of the text's.
TEST_F(PlanStepViewTest, CtrlReturnInAnEditorWritesFromTheWordsShown)
{
    // Two requests are watched: the PATCH that saves the edited words to the plan, and the POST
    // that starts the generation. Both must carry the same instruction.
    const std::string plan = "/api/private/mobile/tasks/task-demo-1/plan";
    const std::string write = "/api/private/mobile/assets/generate";
    auto view = shown(test::briefInputs());
    ASSERT_TRUE(waitUntil([&] { return button(*view, "step-primary") != nullptr; }));
    auto* instruction = view->findChild<InlineEditableText*>(QStringLiteral("step-instruction"));
    instruction->setFocus();
    QTest::keyClick(instruction, Qt::Key_E, Qt::ControlModifier);
    EXPECT_FALSE(instruction->isEditing()) << "Ctrl+E started an edit";

    instruction->startEditing();
    // The blanks around the words and the line break at the end are there to be trimmed: what is
    // committed is "A page with numbers".
    instruction->editor()->setPlainText(QStringLiteral("  A page with numbers \n"));
    QTest::keyClick(instruction->editor(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return !server->requests("POST", write).empty(); })) << "the editor kept Ctrl+Return";
    // The committed text shows anew, outside the editor.
    EXPECT_EQ(view->model().editedInstruction(), QStringLiteral("A page with numbers"));
    // Showing the text anew can leave more than one widget of this name in the view, so all of
    // them are looked at. One that is hidden may still count as editing; one that is visible may
    // not.
    for (const InlineEditableText* text : view->findChildren<InlineEditableText*>(QStringLiteral("step-instruction")))
        EXPECT_FALSE(text->isVisibleTo(view.get()) && text->isEditing());
    // Leaving the editor and pressing the shortcut could each commit the edit, yet just one save
    // may go out.
    ASSERT_EQ(server->requests("PATCH", plan).size(), 1u);
    // The body names only the step and the field that changed, so other parts of the plan are not
    // sent along.
    EXPECT_EQ(server->requests("PATCH", plan).front().body,
              R"({"steps":{"act-demo-brief":{"instruction":"A page with numbers"}}})");
    EXPECT_EQ(nlohmann::json::parse(server->requests("POST", write).front().body)["prompt"]["instruction"],
              "A page with numbers");
}

TEST(InlineEditableTextTest, OnlyAChangeBeyondWhiteSpaceIsCommitted)
{
    // The result has three outcomes: no value means nothing to save, an empty string means that
    // the text was cleared, and other words replace the old ones.
    struct Case {
        const char* draft;
        const char* text;
        std::optional<QString> committed;
    };
    // The draft is trimmed and then compared with the old text. "Same" with a line break trims to
    // "Same" and commits nothing, an empty draft over "Was here" commits the empty string, and
    // "New" between blanks commits "New".
    const std::vector<Case> cases = {
        {"  \n ", "", std::nullopt},
        {"Same\n", "Same", std::nullopt},
        {"", "Was here", QString()},
        {"  New  \n", "Old", QStringLiteral("New")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InlineEditableText::committedValue(QString::fromUtf8(c.draft), QString::fromUtf8(c.text)), c.committed) << c.draft;
}

// What the text shows, in which ink, and what a screen reader and the pointer meet. The warm fill
// reaches 4 points past the text on either side while the text keeps its place, and a click in
// that reach edits too.
TEST(InlineEditableTextTest, ShowsTheValueOrPlaceholderAsAButtonThatEdits)
{
    struct Case {
        const char* text;
        std::optional<QString> displayText;
        const char* shown;
        QColor ink;
    };
    // The display text replaces the value on screen only when there is a value. In the third case
    // the value is empty, so the lone bullet is ignored and the placeholder shows in the lighter
    // ink.
    const std::vector<Case> cases = {
        {"Two pages", std::nullopt, "Two pages", Palette::ink()},
        {"One page", QStringLiteral("\u2022 One page"), "\u2022 One page", Palette::ink()},
        {"", QStringLiteral("\u2022 "), "Add what the result must include", Palette::tertiaryLabel()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        InlineEditableText::Options options;
        options.displayText = c.displayText;
        options.addLabel = QStringLiteral("Add");
        QWidget host;
        auto* room = new QVBoxLayout(&host);
        // The margin leaves room around the text for the part of the fill that reaches past it, so
        // that part can be seen in the grabbed image and clicked.
        room->setContentsMargins(20, 20, 20, 20);
        auto* text = new InlineEditableText(QString::fromUtf8(c.text), QStringLiteral("Add what the result must include"),
                                            QFont(), [](const QString&) {}, options);
        room->addWidget(text);
        host.resize(320, 200);
        host.show();
        auto* label = text->findChild<QLabel*>();
        EXPECT_EQ(label->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(label->palette().color(QPalette::WindowText), c.ink);
        // The label, not the widget around it, is what carries the button role and the
        // description.
        QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(label);
        EXPECT_EQ(shown->role(), QAccessible::Button);
        EXPECT_EQ(shown->text(QAccessible::Description), QStringLiteral("Edits it"));
        auto* add = text->findChild<QPushButton*>();
        EXPECT_EQ(add->text(), QStringLiteral("Add")) << "the plus is a symbol, not a character";
        EXPECT_FALSE(add->icon().isNull());

        // Brings parts with different parents into the host's coordinates, so that their
        // rectangles can be compared with the fill's.
        const auto inHost = [&](const QWidget* part) { return QRect(part->mapTo(&host, QPoint(0, 0)), part->size()); };
        EXPECT_EQ(label->mapTo(&host, label->contentsRect().topLeft()).x(), text->x()) << "the text keeps its place";
        ASSERT_TRUE(text->fill());
        // Only the sides grow: a label that starts at x 20 gets a fill that starts at 16, with the
        // same top and height.
        EXPECT_EQ(text->fill()->geometry(), inHost(label).adjusted(-4, 0, 4, 0));
        // The hover event is sent by hand, so the result does not hang on where the real pointer
        // happens to be.
        QHoverEvent enter(QEvent::HoverEnter, QPointF(2, 2), QPointF(2, 2), QPointF(-1, -1));
        QApplication::sendEvent(label, &enter);
        EXPECT_TRUE(text->showsHoverFill());
        const QImage hovered = host.grab().toImage();
        const int middle = inHost(label).center().y();
        // With the text at x 20, this samples x 18, inside the fill that starts at 16, while the
        // next check samples 14, just outside it.
        EXPECT_EQ(hovered.pixelColor(text->x() - 2, middle).rgb(), Palette::mutedSurface().rgb());
        EXPECT_NE(hovered.pixelColor(text->x() - 6, middle).rgb(), Palette::mutedSurface().rgb());
        // Editing is started through the accessible press action, the way a screen reader would;
        // the mouse gets its turn further down.
        QAccessible::queryAccessibleInterface(label)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_TRUE(text->isEditing());
        EXPECT_FALSE(text->showsHoverFill()) << "editing shows the editor's own fill";
        // The fill now follows the editor, with the same reach on both sides.
        EXPECT_EQ(text->fill()->geometry(), inHost(text->editor()).adjusted(-4, 0, 4, 0));
        // A cursor at the document's start gives the place of the first character. Its rectangle
        // is in the viewport's coordinates, hence the mapping from the viewport rather than from
        // the editor.
        const QTextCursor start(text->editor()->document());
        EXPECT_EQ(text->editor()->viewport()->mapTo(&host, text->editor()->cursorRect(start).topLeft()).x(), text->x())
            << "the editor's text starts where the shown text did";

        QTest::keyClick(text->editor(), Qt::Key_Escape);
        // The check has to hold before the next click, or the last expectation would be met by the
        // edit that is still open.
        ASSERT_FALSE(text->isEditing());
        // One pixel into the fill lies in the strip of 4 beside the text: with the fill at x 16
        // the click lands at 17, short of the text at 20.
        QTest::mouseClick(text->fill(), Qt::LeftButton, {}, QPoint(1, text->fill()->height() / 2));
        EXPECT_TRUE(text->isEditing()) << "a click beside the text, in the fill's reach";
    }
}

// Each point's label, content in the body ink and, when it has one, its quote in italics.
TEST(DrawsOnListTest, ListsEachPointWithItsQuoteWhenItHasOne)
{
    struct Case {
        std::optional<QString> quote;
        std::optional<QString> shownQuote;
    };
    // A missing quote and an empty one both give no third label. A quote of blanks does count as
    // one and is shown untrimmed between its quotation marks.
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("  "), QStringLiteral("\u201C  \u201D")},
        {QStringLiteral("Thursday works"), QStringLiteral("\u201CThursday works\u201D")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quote.value_or(QStringLiteral("(none)")).toStdString());
        const DrawsOnList list({{QStringLiteral("Date"), QStringLiteral("Thursday."), c.quote}});
        const QList<QLabel*> labels = list.findChildren<QLabel*>();
        // The labels are read by position: name, content, then the quote if there is one. The
        // count is asserted first because the indexing below depends on it.
        ASSERT_EQ(labels.size(), c.shownQuote ? 3 : 2);
        EXPECT_EQ(labels[0]->text(), QStringLiteral("Date"));
        EXPECT_EQ(labels[0]->palette().color(QPalette::WindowText), Palette::secondaryLabel());
        EXPECT_EQ(labels[1]->text(), QStringLiteral("Thursday."));
        EXPECT_EQ(labels[1]->palette().color(QPalette::WindowText), Palette::ink());
        if (c.shownQuote) {
            EXPECT_EQ(labels[2]->text(), *c.shownQuote);
            EXPECT_TRUE(labels[2]->font().italic());
        }
    }
}

TEST(ChoiceListTest, PicksMoveClearAndGiveWayToOwnWords)
{
    std::vector<QString> picks;
    ChoiceList list({QStringLiteral("Loading"), QStringLiteral("Own"), QStringLiteral("Say it")}, false,
                    [&](const QString& id) { picks.push_back(id); }, [](const QString&) {});
    // With no options to offer, the list shows the loading line and already lets the user write
    // their own words.
    list.setState({}, true, std::nullopt, QString());
    EXPECT_TRUE(list.findChild<QWidget*>(QStringLiteral("stance-loading")));
    EXPECT_TRUE(list.showsOwnWords()) << "no options: only the own words";
    const std::vector<ChoiceOption> options = {{"A", "A", "First"}, {"B", "B", ""}};
    list.setState(options, true, std::nullopt, QString());
    EXPECT_FALSE(list.showsOwnWords());
    list.pick(options[0]);
    list.pick(options[1]);
    // Picking the option that is already picked clears it, which is reported as an empty id.
    list.pick(options[1]);
    // Nothing is picked but words exist, so the own words open by themselves. No pick is reported
    // for that: setState adds nothing to the list.
    list.setState(options, false, std::nullopt, QStringLiteral("earlier words"));
    EXPECT_TRUE(list.showsOwnWords());
    list.setState(options, false, QStringLiteral("A"), QStringLiteral("earlier words"));
    // With A picked again through setState, turning to own words gives the pick up, which reports
    // the second empty id.
    list.chooseOwnWords();
    // In order: A, B in its place, B cleared by the second pick, and A given up for the own words.
    EXPECT_EQ(picks, (std::vector<QString>{"A", "B", "", ""}));
    EXPECT_EQ(list.ownWordsField()->toPlainText(), QStringLiteral("earlier words"));
}

// A row is picked once by a click and once by a screen reader's toggle, which clicks nothing.
TEST(ChoiceListTest, ARowIsPickedByAClickAndByTheAccessibleToggle)
{
    std::vector<QString> picks;
    ChoiceList list({QStringLiteral("Loading"), QStringLiteral("Own"), QStringLiteral("Say it")}, false,
                    [&](const QString& id) { picks.push_back(id); }, [](const QString&) {});
    list.setState({{"A", "A", "First"}, {"B", "B", ""}}, false, std::nullopt, QString());
    const auto rows = [&] { return list.findChildren<QPushButton*>(QStringLiteral("stance-option")); };
    // A pick can leave replaced rows in the widget tree, recognisable by their hidden parent. The
    // list is never shown in this test, so isVisible would be false for every row and could not
    // tell them apart.
    const auto live = [](QList<QPushButton*> found) {
        found.removeIf([](QPushButton* row) { return row->parentWidget()->isHidden(); });
        return found;
    };
    live(rows())[0]->click();
    // The rows are looked up again after the click, since the ones found before it may have been
    // replaced.
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(live(rows())[1]);
    ASSERT_TRUE(row && row->actionInterface());
    ASSERT_TRUE(row->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    row->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    // Exactly one entry for each way of picking: a toggle that also caused a click would report B
    // twice or clear it again.
    EXPECT_EQ(picks, (std::vector<QString>{"A", "B"}));

    // Each row reads as a button that is selected or not, its mark a symbol rather than a character.
    const QList<QPushButton*> shown = live(rows());
    for (qsizetype index = 0; index < shown.size(); ++index) {
        SCOPED_TRACE(index);
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(shown[index]);
        EXPECT_EQ(read->role(), QAccessible::Button);
        // B, at index 1, was picked last, so it is the only row that reads as selected.
        EXPECT_EQ(read->state().selected, index == 1);
        auto* mark = shown[index]->findChild<QLabel*>(QStringLiteral("choice-mark"));
        ASSERT_TRUE(mark);
        EXPECT_TRUE(mark->text().isEmpty());
        EXPECT_FALSE(mark->pixmap().isNull());
    }
    EXPECT_TRUE(shown[0]->findChild<LineLimitedLabel*>(QStringLiteral("choice-summary")))
        << "an unpicked option's summary is cut to two lines";
}

TEST(DrawsOnTest, TheCountReadsOneSourceOrTheNumber)
{
    // Only the count of one takes the singular.
    EXPECT_EQ(DrawsOnButton::countText(1), QStringLiteral("1 source"));
    EXPECT_EQ(DrawsOnButton::countText(3), QStringLiteral("3 sources"));
}

// The popover is as tall as its list inside its frame: a short list shows no scroll bar, one taller
// than 480 points scrolls.
TEST(DrawsOnTest, ThePopoverScrollsOnlyAListTallerThanItsLimit)
{
    const ContextPoint shortPoint{QStringLiteral("Date"), QStringLiteral("Thursday."), std::nullopt};
    const ContextPoint longPoint{QStringLiteral("Spend"), QString(QStringLiteral("Over plan by a little. ")).repeated(12),
                                 QStringLiteral("We are over")};
    // The middle case wraps over several lines yet stays under the limit, so it shows that long
    // text alone brings no scroll bar; twelve such points go past it.
    const struct {
        const char* name;
        std::vector<ContextPoint> points;
        bool scrolls;
    } cases[] = {
        {"one short point", {shortPoint}, false},
        {"a long point", {longPoint}, false},
        {"many long points", std::vector<ContextPoint>(12, longPoint), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DrawsOnButton button(c.points);
        button.show();
        button.click();
        auto* popover = button.findChild<QFrame*>(QStringLiteral("step-draws-on"));
        ASSERT_TRUE(popover);
        // The popover's size and the scroll bar's visibility settle with the layout, so pending
        // events run before they are read.
        QCoreApplication::processEvents();
        auto* scroll = popover->findChild<QScrollArea*>();
        ASSERT_TRUE(scroll);
        EXPECT_EQ(popover->width(), 420);
        EXPECT_EQ(scroll->verticalScrollBar()->isVisible(), c.scrolls);
        // The height equals the limit only for the list that scrolls; in the other cases the
        // popover takes the height of its content.
        EXPECT_EQ(popover->height() == 480, c.scrolls);
        popover->close();
    }
}

// Follows two steps of one plan, since the open steps affect each other: the number that are open
// decides how far the Ctrl+Return of each one reaches.
TEST_F(PlanStepViewTest, AStepOfThePlanOpensUnderItsRowAndKeepsItsState)
{
    // The synced plan names no documents: the step finds its draft among the synced ones.
    log().upsert(user, "Asset", {{"id", "asset-demo-brief"}, {"assetType", "brief"}, {"taskId", "task-demo-1"},
                                 {"actionId", "act-demo-brief"}, {"title", "Quarterly budget brief"},
                                 {"createdAt", "2025-01-09T08:10:00.000Z"}, {"updatedAt", "2025-01-09T08:10:00.000Z"}});
    auto model = std::make_unique<TaskPlanViewModel>(QStringLiteral("task-demo-1"), QStringLiteral("Budget"), true, std::nullopt);
    // Each wait of the model becomes a timer of zero length, so polling costs one turn of the
    // event loop instead of real time. The loop still has to turn, or the server's answers would
    // not be handled. The timer lives in the coroutine's frame until it fires.
    model->setSleep([](std::chrono::milliseconds) -> QCoro::Task<void> {
        QTimer turn;
        turn.setSingleShot(true);
        turn.start(0);
        co_await turn;
    });
    TaskPlanView plan(std::move(model), std::nullopt, client, manager);
    std::vector<QString> openedDrafts;
    plan.setOnOpenDraft([&](const QString& id) { openedDrafts.push_back(id); });
    plan.resize(760, 640);
    plan.show();
    ASSERT_TRUE(waitUntil([&] { return plan.findChild<QAbstractButton*>(QStringLiteral("plan-step-act-demo-brief")) != nullptr; },
                          std::chrono::seconds(30)));
    // The recommended step opened first; closed, it leaves the brief alone.
    ASSERT_TRUE(plan.isStepOpen(QStringLiteral("act-demo-email")));
    // The email step is closed first, so that the brief is the only open step when its shortcut is
    // checked.
    plan.findChild<QAbstractButton*>(QStringLiteral("plan-step-act-demo-email"))->click();
    plan.findChild<QAbstractButton*>(QStringLiteral("plan-step-act-demo-brief"))->click();
    ASSERT_TRUE(plan.isStepOpen(QStringLiteral("act-demo-brief")));
    // Kept for comparison: after the layout changes, the plan must return this same widget, not a
    // new one with equal content.
    PlanStepView* step = plan.stepView(QStringLiteral("act-demo-brief"));
    ASSERT_TRUE(step);
    // The load is done before words are typed, so the text below goes into a step that has
    // settled.
    ASSERT_TRUE(waitUntil([&] { return !step->model().stanceOptions().empty(); }, std::chrono::seconds(30)));
    step->model().setStanceText(QStringLiteral("Keep it to one page"));
    EXPECT_FALSE(step->isShortcutScopedToStep()) << "alone, the step takes the window's Ctrl+Return";
    plan.findChild<QAbstractButton*>(QStringLiteral("plan-step-act-demo-email"))->click();
    EXPECT_EQ(plan.stepView(QStringLiteral("act-demo-brief")), step) << "the open step survived the plan's new layout";
    // The typed words live in the step's model, so they would be lost if the plan built the step
    // anew.
    EXPECT_EQ(step->model().stanceText(), QStringLiteral("Keep it to one page"));
    // With two steps open, both must limit the shortcut to themselves. Qt treats one key sequence
    // that two shortcuts claim in the same window as ambiguous and triggers neither as usual.
    EXPECT_TRUE(step->isShortcutScopedToStep());
    EXPECT_TRUE(plan.stepView(QStringLiteral("act-demo-email"))->isShortcutScopedToStep());
    test::screenshotsLightAndDark(plan, QStringLiteral("task-plan-open-step"));

    // Of two open steps, Ctrl+Return writes the one that holds the focus.
    plan.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&plan));
    ASSERT_TRUE(waitUntil([&] { return button(*step, "step-primary") != nullptr; }));
    // The type picker serves as a widget inside the brief step that can hold the focus.
    auto* focused = step->findChild<QWidget*>(QStringLiteral("step-type"));
    focused->setFocus();
    EXPECT_EQ(button(*step, "step-primary")->text(), QStringLiteral("Open")) << "the plan knows the step's draft";
    // The step's primary button reads "Open", so here the shortcut opens the existing draft
    // instead of writing a new one.
    QTest::keyClick(focused, Qt::Key_Return, Qt::ControlModifier);
    // The own words typed above are saved first.
    ASSERT_TRUE(waitUntil([&] { return !openedDrafts.empty(); }));
    EXPECT_EQ(openedDrafts, std::vector<QString>{QStringLiteral("asset-demo-brief")});

    // A click on a part of the step that takes no focus of its own, such as a label, makes it the
    // focused step all the same.
    plan.stepView(QStringLiteral("act-demo-email"))->setFocus();
    QLabel* label = nullptr;
    // Takes the first label that is visible and reads "Type"; the other open step has labels too,
    // but the search stays within the brief step.
    for (QLabel* candidate : step->findChildren<QLabel*>())
        if (!label && candidate->isVisible() && candidate->text() == QStringLiteral("Type"))
            label = candidate;
    ASSERT_TRUE(label);
    QTest::mouseClick(label, Qt::LeftButton);
    // The focus may land on the step itself or on a widget inside it; either one puts the shortcut
    // within the step's reach.
    ASSERT_TRUE(QApplication::focusWidget() == step || step->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    // One draft was opened before, so a second entry can only come from this key press.
    EXPECT_TRUE(waitUntil([&] { return openedDrafts.size() == 2u; }));

    // Closing the email step leaves the brief alone again, and its shortcut goes back to covering
    // the whole window.
    plan.setStep(QStringLiteral("act-demo-email"), false);
    EXPECT_FALSE(step->isShortcutScopedToStep());
}

} // namespace
} // namespace keldra
