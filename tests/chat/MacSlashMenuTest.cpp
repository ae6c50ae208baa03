#include "ChatSkillsFakes.h"

#include "app/Navigation.h"
#include "chat/ChatViewModel.h"
#include "chat/MacChatSkills.h"
#include "chat/views/CodebaseChoiceView.h"
#include "chat/views/MacChatSkillsModifier.h"
#include "chat/views/MacSlashMenu.h"
#include "chat/views/SkillsStatusView.h"
#include "chat/views/SlashCommandMenu.h"
#include "core/Timestamp.h"
#include "platform/Pasteboard.h"
#include "support/RunTask.h"
#include "support/Screenshot.h"
#include "support/TestBackend.h"
#include "ui/Appearance.h"
#include "ui/LineLimitedLabel.h"
#include "ui/Palette.h"
#include "ui/SystemColors.h"

#include <sandcell/NextTimeout.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <qcorosignal.h>

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

// Takes the place of the system clipboard and keeps the plain text of each copy in order, so a
// test can check both the text and the number of copies.
class CopiedDetails : public Pasteboard {
public:
    void setContents(const PasteboardContents& contents) override { copied.push_back(contents.plainText); }
    std::vector<QString> copied;
};

// A compose box: the field, the menu above it and the draft they share.
class MacSlashMenuTest : public ::testing::Test {
protected:
    // The binding's callback goes through the menu member, which has no value until the
    // MacSlashMenu constructor returns, so it must not run before then. The surface is the parent
    // of menu and field and deletes both.
    MacSlashMenuTest()
    {
        auto* layout = new QVBoxLayout(&surface);
        menu = new MacSlashMenu(skills, Binding<QString>::to(draft, [this] { menu->refresh(); }), [this] { ++chosen; },
                                &surface);
        field = new QPlainTextEdit(&surface);
        layout->addWidget(menu);
        layout->addWidget(field);
        surface.show();
    }

    // The draft is a plain string that announces nothing, so after writing it directly the menu
    // has to be told to refresh. The text field itself is not involved.
    void type(const QString& text)
    {
        draft = text;
        menu->refresh();
    }

    // The loop ends at the first row for which rowButton gives null, so the names come in the
    // order of the rows and an empty menu gives an empty list.
    QStringList listed() const
    {
        QStringList names;
        for (int row = 0; QAbstractButton* button = menu->menu()->rowButton(row); ++row)
            names << button->objectName();
        return names;
    }

    QWidget surface;
    QString draft;
    MacChatSkills skills{ChatSkillSurface::chat};
    MacSlashMenu* menu;
    QPlainTextEdit* field;
    // Counts runs of the menu's callback, whichever kind of row was chosen.
    int chosen = 0;
};

TEST_F(MacSlashMenuTest, ShowsWhileACommandWordIsTyped)
{
    EXPECT_FALSE(menu->isVisible());
    type(QStringLiteral("/"));
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(listed().size(), 11);
    // Upper case matches too, and email is listed although its name has no "dr" in it, so the
    // match looks at more than the command's name.
    type(QStringLiteral("/DR"));
    EXPECT_EQ(listed(), (QStringList{"slash-command-draft", "slash-command-email"}));
    type(QStringLiteral("/zz"));
    EXPECT_TRUE(menu->isVisible()) << "an empty result still shows the hint";
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(menu->findChild<QLabel*>(QStringLiteral("slash-command-empty"))->text(),
              "No command matches. Type /skills to see them all.");
    // Each of these breaks the single command word in its own way: text after a space, a space in
    // front, no slash, a line break, and nothing at all.
    for (const char* hidden : {"/find the pricing", " /find", "find", "/find\n", ""}) {
        type(QString::fromLatin1(hidden));
        EXPECT_FALSE(menu->isVisible()) << hidden;
    }

    // A skill that is not ready says so under its description.
    type(QStringLiteral("/c"));
    auto* coding = menu->menu()->rowButton(0);
    ASSERT_TRUE(coding);
    EXPECT_EQ(coding->objectName(), "slash-command-coding");
    EXPECT_EQ(coding->findChild<QLabel*>(QStringLiteral("slash-command-status"))->text(), "Needs setup");
    ASSERT_EQ(menu->menu()->rowButton(1)->objectName(), "slash-command-catchup");
    EXPECT_FALSE(menu->menu()->rowButton(1)->findChild<QLabel*>(QStringLiteral("slash-command-status")));
    // Reads the colour from the label's own palette, in the WindowText role that QLabel draws its
    // text with.
    const auto colour = [](QAbstractButton* row, const char* part) {
        return row->findChild<QLabel*>(QString::fromLatin1(part))->palette().color(QPalette::WindowText);
    };
    // A skill that is not ready has name and description dimmed to the same tertiary colour, with
    // the status in orange. The ready row below keeps the label colour for its name and the
    // secondary one for its description.
    const QColor tertiary = SystemColors::tertiaryLabel().current();
    EXPECT_EQ(colour(coding, "slash-command-name"), tertiary);
    EXPECT_EQ(colour(coding, "slash-command-description"), tertiary);
    EXPECT_EQ(colour(coding, "slash-command-status"), SystemColors::orange().current());
    EXPECT_EQ(colour(menu->menu()->rowButton(1), "slash-command-name"), SystemColors::label().current());
    EXPECT_EQ(colour(menu->menu()->rowButton(1), "slash-command-description"), SystemColors::secondaryLabel().current());

    // A ready coding skill that waits for a codebase choice still shows no status in the menu.
    std::vector<ChatSkillState> choosing = skills.slash().skills();
    // In the full list coding is at index 1, while in the menu filtered by "/c" it is row 0; the
    // two must not be mixed up.
    choosing[1].status = ChatSkillState::Status::ready;
    choosing[1].reason = QStringLiteral("several_codebases");
    // No refresh follows, so the menu has to notice the new list by itself. The row is then
    // fetched again and the earlier pointer left alone, since new skills can mean new rows.
    skills.slash().setSkills(choosing);
    EXPECT_FALSE(menu->menu()->rowButton(0)->findChild<QLabel*>(QStringLiteral("slash-command-status")));
}

TEST_F(MacSlashMenuTest, ChoosingFillsTheCommandOrOpensTheSheet)
{
    type(QStringLiteral("/ca"));
    QTest::mouseClick(menu->menu()->rowButton(0), Qt::LeftButton);
    // The trailing space lets the user go on typing the message, and it also ends the command
    // word, which is why the menu is hidden in the next check.
    EXPECT_EQ(draft, "/catchup ");
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(skills.sheet());

    type(QStringLiteral("/cod"));
    QTest::mouseClick(menu->menu()->rowButton(0), Qt::LeftButton);
    EXPECT_EQ(draft, "/cod") << "a skill that needs setup keeps the draft";
    ASSERT_TRUE(skills.sheet());
    EXPECT_EQ(skills.sheet()->only, "coding");

    // The skills command opens the sheet with no single skill named, hence the identity "all".
    // Unlike the coding row, it clears the draft.
    type(QStringLiteral("/sk"));
    QTest::mouseClick(menu->menu()->rowButton(0), Qt::LeftButton);
    EXPECT_EQ(draft, "");
    ASSERT_TRUE(skills.sheet());
    EXPECT_EQ(skills.sheet()->identity(), "all");
    // Three clicks, three calls: the callback runs when the command is filled in as well as when a
    // sheet opens.
    EXPECT_EQ(chosen, 3);
}

// Command equals id and the title is the id in capitals. Reason, fix, device and report time are
// left alone, so a test sets just the ones it is about.
ChatSkillState skillOf(const char* id, const char* kind, ChatSkillState::Status status,
                      std::optional<QString> action = std::nullopt)
{
    ChatSkillState skill;
    skill.id = skill.command = QString::fromLatin1(id);
    skill.title = QString::fromLatin1(id).toUpper();
    skill.description = QStringLiteral("What it does");
    skill.kind = QString::fromLatin1(kind);
    skill.status = status;
    skill.action = std::move(action);
    return skill;
}

// The texts of a card's buttons, in their order.
QStringList cardButtons(const QWidget& sheet, const QString& id)
{
    QStringList texts;
    // A missing card gives a text that no expected list contains, so it cannot pass for a card
    // that has no buttons.
    const auto* card = sheet.findChild<QWidget*>(QStringLiteral("skill-card-") + id);
    if (!card)
        return {QStringLiteral("no card")};
    for (const QPushButton* button : card->findChildren<QPushButton*>())
        texts << button->text();
    return texts;
}

TEST(SkillsStatusViewTest, TitleAndCardsFollowTheSkillAskedAbout)
{
    CopiedDetails pasteboard;
    const auto& skills = ChatSkillState::builtInSkills(ChatSkillSurface::chat, ChatSkillPlatform::mac);
    // With no skill named there is a card for each built-in skill but one, as the skills command
    // has none. Asking for that command, or for an unknown id, gives the general title "Skill" and
    // no card. The lower minimum height goes with a named skill, even when no card results.
    const struct {
        std::optional<QString> only;
        QString title;
        size_t cards;
        int minimumHeight;
    } cases[] = {
        {std::nullopt, "Skills", skills.size() - 1, 420},
        {QStringLiteral("python"), "Python", 1, 180},
        {QStringLiteral("skills"), "Skill", 0, 180},
        {QStringLiteral("gone"), "Skill", 0, 180},
    };
    for (const auto& [only, title, cards, minimumHeight] : cases) {
        SkillsStatusView view(skills, only, false, {}, pasteboard);
        EXPECT_EQ(view.title(), title) << title.toStdString();
        EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("skills-status-title"))->text(), title);
        // The pattern is tied to the start of the object name, so it finds the cards and not the
        // labels and buttons inside them.
        const auto shown = view.findChildren<QWidget*>(QRegularExpression(QStringLiteral("^skill-card-")));
        EXPECT_EQ(size_t(shown.size()), cards) << title.toStdString();
        EXPECT_EQ(view.minimumSize(), QSize(360, minimumHeight));
    }
}

TEST(SkillsStatusViewTest, ButtonsFollowKindStatusAndAction)
{
    using Status = ChatSkillState::Status;
    const QString settings = QStringLiteral("settings/codebase");
    // A ready skill that still carries a fix text: the text must stay hidden until the status says
    // something is wrong.
    ChatSkillState readyWithFix = skillOf("owed", "prompt", Status::ready);
    readyWithFix.fix = QStringLiteral("Nothing to do");
    ChatSkillState notReadyWithFix = skillOf("python", "python", Status::needsSetup);
    notReadyWithFix.fix = QStringLiteral("Set up Python in Settings.");
    // Reading the table: a prompt skill gets no buttons even when testing is possible, and the
    // python skill can be copied but not tested. A coding skill that needs setup and has a
    // settings route gets all three buttons. With the status off the same skill keeps just "Copy
    // details", and with notHere the route's button changes its text and the test button goes.
    const struct {
        ChatSkillState skill;
        bool canTest;
        QStringList buttons;
        bool showsFix;
    } cases[] = {
        {readyWithFix, true, {}, false},
        {skillOf("coding", "coding", Status::ready), true, {"Test again", "Copy details"}, false},
        {skillOf("coding", "coding", Status::ready), false, {"Copy details"}, false},
        {skillOf("coding", "coding", Status::needsSetup, settings), true, {"Open Settings", "Test again", "Copy details"}, false},
        {skillOf("coding", "coding", Status::notHere, QStringLiteral("open-mac")), true, {"How to set it up", "Copy details"}, false},
        {skillOf("coding", "coding", Status::off, settings), true, {"Copy details"}, false},
        {notReadyWithFix, true, {"Copy details"}, true},
    };
    CopiedDetails pasteboard;
    for (const auto& [skill, canTest, buttons, showsFix] : cases) {
        SkillsStatusView::Actions actions;
        // Leaving onTest empty is how a caller says that testing is not possible; the view then
        // leaves out "Test again".
        if (canTest)
            actions.onTest = [](ChatSkillState) -> QCoro::Task<void> { co_return; };
        SkillsStatusView view({skill}, std::nullopt, false, actions, pasteboard);
        // Names the failing case by id and raw status, such as "coding needs_setup", since coding
        // appears in several rows.
        const QString label = skill.id + QLatin1Char(' ') + chat_skill_state_status::toRaw(skill.status);
        EXPECT_EQ(cardButtons(view, skill.id), buttons) << label.toStdString();
        EXPECT_EQ(bool(view.findChild<QLabel*>(QStringLiteral("skill-fix"))), showsFix) << label.toStdString();
    }
}

TEST(SkillsStatusViewTest, TestRunsOnceAtATimeAndCopiedFollowsTheLastCopy)
{
    // Holds the running test open. The timer is not started until the checks on the busy state are
    // done, so these do not race with the end of the test.
    QTimer gate;
    gate.setSingleShot(true);
    int tests = 0;
    SkillsStatusView::Actions actions;
    actions.onTest = [&](ChatSkillState) -> QCoro::Task<void> {
        ++tests;
        // The coroutine stays suspended here until the gate fires, and the view counts the skill
        // as being tested for all that time.
        co_await sandcell::NextTimeout(&gate);
    };
    CopiedDetails pasteboard;
    ChatSkillState coding = skillOf("coding", "coding", ChatSkillState::Status::ready);
    coding.reason = QStringLiteral("several_codebases");
    SkillsStatusView view({coding, skillOf("python", "python", ChatSkillState::Status::needsSetup)}, std::nullopt,
                          false, actions, pasteboard);
    view.show();
    // Looks inside one card, because both cards have a button named skill-copy. It searches again
    // on each call, so the checks do not rely on a button surviving a change of the sheet.
    const auto button = [&view](const char* card, const char* name) {
        return view.findChild<QWidget*>(QStringLiteral("skill-card-") + QLatin1String(card))
            ->findChild<QPushButton*>(QString::fromLatin1(name));
    };
    EXPECT_EQ(view.findChild<QWidget*>(QStringLiteral("skill-card-coding"))
                  ->findChild<QLabel*>(QStringLiteral("skill-status"))->text(),
              QString::fromUtf8("Ready \u00B7 choose a codebase"));

    QTest::mouseClick(button("coding", "skill-test"), Qt::LeftButton);
    EXPECT_EQ(view.testing(), "coding");
    EXPECT_EQ(button("coding", "skill-test")->text(), QString::fromUtf8("Testing\u2026"));
    EXPECT_FALSE(button("coding", "skill-test")->isEnabled());
    // The button is disabled by now, so this second click must start nothing; the count of 1
    // further down proves it.
    QTest::mouseClick(button("coding", "skill-test"), Qt::LeftButton);
    QTest::mouseClick(button("python", "skill-copy"), Qt::LeftButton);
    EXPECT_EQ(button("coding", "skill-test")->text(), QString::fromUtf8("Testing\u2026")) << "the sheet stays usable";
    // A zero timeout fires on the next turn of the event loop, which waitUntil keeps running until
    // the view reports that no test is under way.
    gate.start(0);
    ASSERT_TRUE(waitUntil([&view] { return !view.testing(); }));
    EXPECT_EQ(tests, 1);
    EXPECT_EQ(button("coding", "skill-test")->text(), "Test again");
    EXPECT_TRUE(button("coding", "skill-test")->isEnabled());

    // The copy was made while the test ran, and the mark has to survive the end of that test.
    EXPECT_EQ(button("python", "skill-copy")->text(), "Copied");
    // The mark "Copied" belongs to one card at a time: copying here puts the python button back to
    // its normal text.
    QTest::mouseClick(button("coding", "skill-copy"), Qt::LeftButton);
    EXPECT_EQ(button("coding", "skill-copy")->text(), "Copied");
    EXPECT_EQ(button("python", "skill-copy")->text(), "Copy details");
    // The copied report has one line per field, and a field without a value has no line: python
    // has no reason, so its text stops after the status.
    EXPECT_EQ(pasteboard.copied, (std::vector<QString>{"skill: python\nstatus: needs_setup",
                                                       "skill: coding\nstatus: ready\nreason: several_codebases"}));
}

TEST(SkillsStatusViewTest, ReportLineNamesTheDeviceAndHowLongAgo)
{
    // Whole sentences are compared below, so the language must not depend on the computer's
    // settings.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const Timestamp now = *timestamp::parseInternetDateTime(u"2026-12-18T12:00:00Z", false);
    // Ages are rounded down. From 10:00:00.250 to 12:00:00 is just short of two hours and gives 1
    // hour; 11:00+01:00 is 10:00 UTC, so the report is 3 days and 2 hours old and gives 3 days;
    // exactly 24 hours already count as 1 day.
    const struct {
        std::optional<QString> device;
        std::optional<QString> lastReportAt;
        // A time that cannot be read as an internet date, such as one with a space and no zone, is
        // shown as it stands. Device and report are joined by a dot, "last" takes a capital when
        // it opens the line, and with neither value the line is empty.
        QString line;
    } cases[] = {
        {QStringLiteral("Studio"), QStringLiteral("2026-12-18T10:00:00.250Z"),
         QString::fromUtf8("Studio \u00B7 last report 1 hour ago")},
        {std::nullopt, QStringLiteral("2026-12-15T11:00:00+01:00"), "Last report 3 days ago"},
        {std::nullopt, QStringLiteral("2026-12-17T12:00:00Z"), "Last report 1 day ago"},
        {std::nullopt, QStringLiteral("this morning"), "Last report this morning"},
        {std::nullopt, QStringLiteral("2026-12-18 10:00"), "Last report 2026-12-18 10:00"},
        {QStringLiteral("Studio"), std::nullopt, "Studio"},
        {std::nullopt, std::nullopt, ""},
    };
    for (const auto& [device, lastReportAt, line] : cases) {
        ChatSkillState skill = skillOf("coding", "coding", ChatSkillState::Status::ready);
        skill.device = device;
        skill.lastReportAt = lastReportAt;
        // The current time is passed in, so the expected ages do not shift with the day the test
        // is run.
        EXPECT_EQ(SkillsStatusView::reportLine(skill, now), line);
    }
    // Later tests in the process get the C locale as their default, not the US English one set
    // above.
    QLocale::setDefault(QLocale::c());
}

TEST(SkillsStatusViewTest, MenuIsOutlinedInTheBorderColour)
{
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        // The menu's shadow is an effect, drawn only as part of its parent.
        QWidget host;
        auto* menu = new SlashCommandMenu({skillOf("owed", "prompt", ChatSkillState::Status::ready)}, {}, &host);
        menu->resize(420, 120);
        // The host is exactly as large as the menu, so row 0 of the picture is the menu's top
        // edge.
        host.resize(menu->size());
        host.show();
        QApplication::processEvents();
        QImage image(host.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        host.render(&image);
        // The top edge, away from the rounded corners.
        EXPECT_EQ(image.pixelColor(image.width() / 2, 0).rgb(), Palette::border().rgb()) << (dark ? "dark" : "light");
    }
    Appearance::shared().setOverride(std::nullopt);
}

TEST(SkillsStatusViewTest, MenuCutsLongDescriptionsTheCardDoesNot)
{
    ChatSkillState wordy = skillOf("owed", "prompt", ChatSkillState::Status::ready);
    // The sentence with its space is 43 characters, so twelve of them make 516, or 515 once the
    // last space is trimmed: far more than two lines at a width of 420.
    wordy.description = QString(QStringLiteral("A long description of what the skill does. ")).repeated(12).trimmed();
    SlashCommandMenu menu({wordy}, {});
    menu.resize(420, 200);
    menu.show();
    // Where the text is cut depends on the label's width, so the layout has to run before the
    // label is read.
    QApplication::processEvents();
    auto* cut = menu.findChild<LineLimitedLabel*>(QStringLiteral("slash-command-description"));
    ASSERT_TRUE(cut);
    // The label keeps the whole description beside the shortened one; text() gives what is drawn,
    // with the ellipsis at its end.
    EXPECT_EQ(cut->fullText(), wordy.description);
    EXPECT_TRUE(cut->text().endsWith(QChar(0x2026))) << cut->text().toStdString();
    EXPECT_LE(cut->heightForWidth(cut->width()), 2 * QFontMetrics(cut->font()).lineSpacing());

    CopiedDetails pasteboard;
    SkillsStatusView view({wordy}, std::nullopt, false, {}, pasteboard);
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("skill-description"))->text(), wordy.description);
}

// A card's title takes the width it needs, the space after it what is left: it stays on one line
// wherever title, dot and status fit beside one another, and the status stands at the trailing edge.
TEST(SkillsStatusViewTest, CardTitlesStayOnOneLineWhereTheyFit)
{
    CopiedDetails pasteboard;
    SkillsStatusView view(ChatSkillState::builtInSkills(ChatSkillSurface::chat, ChatSkillPlatform::mac), std::nullopt,
                          false, {}, pasteboard);
    view.resize(440, 600);
    view.show();
    QApplication::processEvents();
    // Counts the cards that were really checked. Without it the test would pass even if the loop
    // skipped each title as too long.
    int fitting = 0;
    for (QWidget* card : view.findChildren<QWidget*>(QRegularExpression(QStringLiteral("^skill-card-")))) {
        auto* title = card->findChild<QLabel*>(QStringLiteral("skill-title"));
        auto* status = card->findChild<QLabel*>(QStringLiteral("skill-status"));
        ASSERT_TRUE(title && status);
        const QFontMetrics metrics(title->font());
        const int natural = metrics.horizontalAdvance(title->text());
        const QRect inside = card->layout()->contentsRect();
        // For example, contents 400 wide with a status 100 wide leave 400 - 24 - 100 = 276 for the
        // title.
        const int room = inside.width() - 8 - 8 - 8 - status->width();
        EXPECT_EQ(status->geometry().right(), inside.right()) << title->text().toStdString();
        // A title that needs all of the room or more is allowed to wrap, so the one-line checks do
        // not apply to it. The place of the status was checked before this, for long titles too.
        if (natural >= room)
            continue;
        ++fitting;
        EXPECT_GE(title->width(), natural) << title->text().toStdString();
        // Less than two line spacings means the title did not wrap.
        EXPECT_LT(title->height(), 2 * metrics.lineSpacing()) << title->text().toStdString();
    }
    EXPECT_GT(fitting, 0);
}

// Colours taken from the appearance follow it while the sheet is open.
TEST(CodebaseChoiceViewTest, TextColoursFollowTheAppearance)
{
    CopiedDetails pasteboard;
    const CodebaseChoice app{QUuid::createUuid(), QStringLiteral("app"), QStringLiteral("github.com/acme/app")};
    // Both views are made before the first override, so the colours checked in the loop must come
    // from following the change, not from being created under it.
    CodebaseChoiceView choice({app}, {}, {});
    SkillsStatusView skills({skillOf("coding", "coding", ChatSkillState::Status::needsSetup)}, std::nullopt, false, {},
                            pasteboard);
    // A missing label gives an invalid colour, which is equal to none of the expected ones, so a
    // wrong name fails the check and does not crash.
    const auto colour = [](QWidget& view, const char* name) {
        QLabel* label = view.findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->palette().color(QPalette::WindowText) : QColor();
    };
    // Going to dark and back to light shows that the colours follow more than one change. No
    // events are processed in between, so the labels must be up to date as soon as the override is
    // set.
    for (const bool dark : {false, true, false}) {
        Appearance::shared().setOverride(dark);
        const QColor secondary = SystemColors::secondaryLabel().current();
        const char* look = dark ? "dark" : "light";
        EXPECT_EQ(colour(choice, "codebase-choice-note"), secondary) << look;
        EXPECT_EQ(colour(choice, "codebase-choice-repository"), secondary) << look;
        EXPECT_EQ(colour(skills, "skill-description"), secondary) << look;
        EXPECT_EQ(colour(skills, "skill-status"), secondary) << look;
        EXPECT_EQ(colour(skills, "skill-title"), SystemColors::label().current()) << look;
    }
    Appearance::shared().setOverride(std::nullopt);
}

TEST(CodebaseChoiceViewTest, RowsShowNameAndRepositoryWhenKnown)
{
    // With nothing to choose from, the view still has its question, its note and a way out.
    CodebaseChoiceView none({}, {}, {});
    QStringList texts;
    for (const QLabel* label : none.findChildren<QLabel*>())
        texts << label->text();
    EXPECT_EQ(texts, (QStringList{"Which codebase should Codex read?", "This chat keeps your choice."}));
    const auto buttons = none.findChildren<QAbstractButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text(), "Cancel");

    const CodebaseChoice app{QUuid::createUuid(), QStringLiteral("app"), QStringLiteral("github.com/acme/app")};
    std::vector<CodebaseChoice> picked;
    CodebaseChoiceView two({app, {QUuid::createUuid(), QStringLiteral("site"), std::nullopt}},
                           [&picked](const CodebaseChoice& choice) { picked.push_back(choice); }, {});
    two.show();
    // Rows are named by the codebase's id without braces, so two codebases with the same name
    // would still have separate rows.
    auto* row = two.findChild<QAbstractButton*>(QStringLiteral("codebase-choice-") + app.id.toString(QUuid::WithoutBraces));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("codebase-choice-repository"))->text(), "github.com/acme/app");
    QTest::mouseClick(row, Qt::LeftButton);
    // Comparing the whole list proves that one click reports one choice.
    EXPECT_EQ(picked, std::vector<CodebaseChoice>{app});
}

// Puts the modifier on the compose box of the base fixture, so state set in skills or chat shows
// up as sheets over that surface. No API client is given, so these tests need no backend.
class MacChatSkillsModifierTest : public MacSlashMenuTest {
protected:
    MacChatSkillsModifierTest()
    {
        navigation.setAccountSettingsAvailable(true);
        MacChatSkillsModifier::Environment environment;
        environment.navigation = &navigation;
        environment.codebase = &codebase;
        environment.pasteboard = &pasteboard;
        // In place of a real send, the handler notes the text and its command, which lets a test
        // check both that a held message went out and that it went out once.
        modifier = new MacChatSkillsModifier(surface, environment, skills, chat, std::nullopt, false,
                                             [this](const QString& text, const QString& command) {
                                                 sent.emplace_back(text, command);
                                             });
    }

    // The modifier was given pointers to the members below and references to the base's surface
    // and skills. Deleting it in the destructor's body ends it while all of these still exist.
    ~MacChatSkillsModifierTest() override { delete modifier; }

    // Gives null when no status sheet is open. On the sheet with all skills it returns the first
    // button of that name, whichever card holds it.
    QPushButton* sheetButton(const QString& name) const
    {
        return modifier->statusSheet() ? modifier->statusSheet()->findChild<QPushButton*>(name) : nullptr;
    }

    Navigation navigation;
    RecordingCodebase codebase;
    CopiedDetails pasteboard;
    ChatViewModel chat;
    MacChatSkillsModifier* modifier;
    std::vector<std::pair<QString, QString>> sent;
};

TEST_F(MacChatSkillsModifierTest, StatusSheetOpensSettingsOnlyForSettingsRoutes)
{
    EXPECT_EQ(chat.codebase(), &codebase) << "the surface hands its capability to the chat";
    // The sheet is plain state in skills; setting it must open the dialog before the call returns,
    // as no events are processed in between.
    skills.setSheet(MacChatSkills::Sheet{QStringLiteral("coding")});
    ASSERT_TRUE(modifier->statusSheet());
    EXPECT_TRUE(modifier->statusSheet()->isVisible());
    EXPECT_EQ(modifier->statusView()->title(), "Ask Codex");
    ASSERT_TRUE(sheetButton(QStringLiteral("skill-copy")));
    QTest::mouseClick(sheetButton(QStringLiteral("skill-copy")), Qt::LeftButton);
    ASSERT_EQ(pasteboard.copied.size(), 1u);
    EXPECT_TRUE(pasteboard.copied[0].startsWith("skill: coding\nstatus: needs_setup"));
    EXPECT_EQ(sheetButton(QStringLiteral("skill-copy"))->text(), "Copied");

    // One click has three effects that must agree: the state is cleared, the dialog is gone and
    // the navigation points at the setup section.
    QTest::mouseClick(sheetButton(QStringLiteral("skill-open-settings")), Qt::LeftButton);
    EXPECT_FALSE(skills.sheet());
    EXPECT_FALSE(modifier->statusSheet());
    EXPECT_EQ(navigation.settingsSection(), MacSettingsSection::setup);

    // Cleared so that the later check can tell a route that does not navigate from a section left
    // over from the first click.
    navigation.setSettingsSection(std::nullopt);
    std::vector<ChatSkillState> elsewhere = skills.slash().skills();
    elsewhere[1].status = ChatSkillState::Status::notHere;
    elsewhere[1].action = QStringLiteral("open-mac");
    skills.slash().setSkills(elsewhere);
    skills.setSheet(MacChatSkills::Sheet{QStringLiteral("coding")});
    ASSERT_TRUE(sheetButton(QStringLiteral("skill-open-settings")));
    // The button has the same object name for both routes; the text and what the click does are
    // what differ.
    EXPECT_EQ(sheetButton(QStringLiteral("skill-open-settings"))->text(), "How to set it up");
    QTest::mouseClick(sheetButton(QStringLiteral("skill-open-settings")), Qt::LeftButton);
    EXPECT_FALSE(skills.sheet());
    EXPECT_FALSE(navigation.settingsSection()) << "a route elsewhere only closes the sheet";

    // The backend refusing a skill opens the sheet on it.
    chat.setRefusedSkillId(QStringLiteral("python"));
    ASSERT_TRUE(skills.sheet());
    EXPECT_EQ(skills.sheet()->only, "python");
    EXPECT_EQ(modifier->statusView()->title(), "Python");
}

TEST_F(MacChatSkillsModifierTest, TestAgainRechecksTheChatsCodebase)
{
    // A Sheet without an id stands for all skills.
    skills.setSheet(MacChatSkills::Sheet{});
    EXPECT_EQ(modifier->statusView()->title(), "Skills");
    EXPECT_FALSE(modifier->statusSheet()->findChild<QWidget*>(QStringLiteral("skill-card-skills")))
        << "the overview gets no card";
    QPushButton* test = sheetButton(QStringLiteral("skill-test"));
    ASSERT_TRUE(test);
    QTest::mouseClick(test, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return !modifier->statusView()->testing(); }));
    // The recheck passes on the chat's conversation id, so a chat that has none yet must be given
    // one before the call.
    ASSERT_EQ(codebase.retried.size(), 1u);
    EXPECT_TRUE(codebase.retried[0]);
    EXPECT_EQ(chat.pendingConversationId(), codebase.retried[0]) << "the chat got an id to test with";

    // The key goes to the view inside the dialog, and closing must clear the state in skills as
    // well, or state and screen would disagree.
    QTest::keyClick(modifier->statusView(), Qt::Key_Escape);
    EXPECT_FALSE(skills.sheet()) << "Escape closes the sheet";
    EXPECT_FALSE(modifier->statusSheet());
}

TEST_F(MacChatSkillsModifierTest, CodebaseChoiceSendsTheHeldMessageOnceOrDropsIt)
{
    // Filled in before a message is held, because holding one opens the sheet that lists these
    // codebases.
    codebase.choices = {{QUuid::createUuid(), QStringLiteral("app"), QStringLiteral("github.com/acme/app")},
                        {QUuid::createUuid(), QStringLiteral("site"), std::nullopt}};
    skills.setAwaitingCodebase(MacChatSkills::Pending{QStringLiteral("/coding where?"), QStringLiteral("coding")});
    ASSERT_TRUE(modifier->codebaseSheet());
    auto* cancel = modifier->codebaseSheet()->findChild<QPushButton*>(QStringLiteral("codebase-choice-cancel"));
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_FALSE(skills.awaitingCodebase());
    EXPECT_FALSE(modifier->codebaseSheet());

    skills.setAwaitingCodebase(MacChatSkills::Pending{QStringLiteral("/coding when?"), QStringLiteral("coding")});
    QTest::keyClick(modifier->codebaseSheet()->findChild<CodebaseChoiceView*>(), Qt::Key_Escape);
    EXPECT_FALSE(skills.awaitingCodebase()) << "Escape cancels too";
    EXPECT_FALSE(modifier->codebaseSheet());
    // Gives a send that was queued by mistake the chance to run before the lists are checked for
    // being empty.
    QApplication::processEvents();
    EXPECT_TRUE(sent.empty()) << "a cancelled message is dropped";
    EXPECT_TRUE(codebase.chosen.empty());

    skills.setAwaitingCodebase(MacChatSkills::Pending{QStringLiteral("/coding why?"), QStringLiteral("coding")});
    // The second codebase has no repository, so its row must do without that label.
    const QString site = QStringLiteral("codebase-choice-") + codebase.choices[1].id.toString(QUuid::WithoutBraces);
    auto* row = modifier->codebaseSheet()->findChild<QAbstractButton*>(site);
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->findChild<QLabel*>(QStringLiteral("codebase-choice-repository")));
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_FALSE(skills.awaitingCodebase()) << "cleared at once";
    // The held message is cleared within the click, but it is sent later, so the test has to wait
    // for it.
    ASSERT_TRUE(waitUntil([this] { return !sent.empty(); }));
    // One more round of events would bring out a second send, which the exact count below then
    // catches.
    QApplication::processEvents();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], std::make_pair(QStringLiteral("/coding why?"), QStringLiteral("coding")));
    ASSERT_EQ(codebase.chosen.size(), 1u);
    // The choice is recorded as the codebase's id together with the conversation it is for, and
    // the chat's pending id must be that conversation.
    EXPECT_EQ(codebase.chosen[0].first, codebase.choices[1].id);
    EXPECT_EQ(codebase.chosen[0].second, chat.pendingConversationId());
}

TEST_F(MacChatSkillsModifierTest, FocusAndLeavingTellTheCapability)
{
    surface.hide();
    EXPECT_TRUE(codebase.left.empty()) << "a chat without any id does not call the capability";
    surface.show();
    // Gaining focus refreshes the capability and gives the chat its pending id, which is why
    // hiding the surface is reported further down but was not the first time.
    modifier->setFocused(true);
    ASSERT_EQ(codebase.refreshed.size(), 1u);
    EXPECT_EQ(codebase.refreshed[0], chat.pendingConversationId());
    // Focus has to be lost and gained again to count as a new refresh.
    modifier->setFocused(false);
    modifier->setFocused(true);
    EXPECT_EQ(codebase.refreshed.size(), 2u);
    EXPECT_TRUE(waitUntil([this] { return !codebase.statusAskedFor.empty(); }))
        << "later refreshes ask about the pending id";
    surface.hide();
    EXPECT_EQ(codebase.left, std::vector<QString>{*chat.pendingConversationId()});
}

TEST_F(MacChatSkillsModifierTest, ClosingTheChatsTabEndsItsAskSessionAndLeavesItsDeletedSkillsAlone)
{
    // Made as a chat view makes them: its skills first, so they are deleted first. A tab's view
    // sits in the window, and deleting a widget that is not a window sends it no hide.
    RecordingCodebase host;
    QWidget window;
    auto* tab = new QWidget(&window);
    // Children are deleted in the order they were added, so the skills go before whatever is
    // attached to the tab after them. The modifier must cope with that order.
    auto* tabSkills = new MacChatSkills(ChatSkillSurface::chat, tab);
    auto* other = new MacChatSkillsModifier(*tab, MacChatSkillsModifier::Environment{.codebase = &host}, *tabSkills,
                                            chat, std::nullopt, false, {});
    window.show();
    other->setFocused(true);
    ASSERT_EQ(host.refreshed.size(), 1u);
    // Taken before the deletion, so that a status request caused by leaving would show up as a
    // higher count.
    const size_t asked = host.statusAskedFor.size();
    delete tab;
    QApplication::processEvents();
    // The refresh on focus recorded the conversation's id, and leaving must report that same id,
    // once.
    EXPECT_EQ(host.left, host.refreshed) << "deleted while shown, as a closed tab is";
    EXPECT_EQ(host.statusAskedFor.size(), asked) << "the deleted skills are not given the status leaving changed";
}

// The backend refusing a skill the box took for ready opens that skill's sheet: the box's list,
// the send and the stand-in's skills route meet here.
TEST_F(MacSlashMenuTest, RefusedSkillOpensItsSheet)
{
    TestBackend backend;
    RecordingCodebase codebase;
    codebase.status = LocalCodingStatus{true, std::nullopt, std::nullopt, QStringLiteral("app"), std::nullopt, false};
    ChatViewModel chat;
    chat.setApiClient(backend.sharedClient());
    // The chat has an id before the modifier is attached, so the status can be asked for a known
    // conversation from the start.
    chat.ensureConversationId();
    MacChatSkillsModifier::Environment environment;
    environment.apiClient = [&backend] { return backend.sharedClient(); };
    environment.codebase = &codebase;
    auto* modifier = new MacChatSkillsModifier(surface, environment, skills, chat, std::nullopt, false,
                                               [](const QString&, const QString&) {});
    // Searches by id and not by position, as the list may come from the backend; a list without
    // coding counts as not ready.
    const auto codingReady = [this] {
        for (const ChatSkillState& skill : skills.slash().skills()) {
            if (skill.id == QLatin1String("coding"))
                return skill.status == ChatSkillState::Status::ready;
        }
        return false;
    };
    // Both conditions are needed: the list has to be loaded, and this computer's status has to
    // have been applied to it.
    ASSERT_TRUE(waitUntil([&] { return !skills.slash().isLoading() && codingReady(); }))
        << "this computer's readiness lifts the backend's \"no_session\"";

    const QString message = QStringLiteral("/coding where is billing computed?");
    // Resolves the text against the same list the menu uses, so the message counts as sendable
    // here, and the refusal can come only from the backend.
    const SlashRoute route = resolveSlashCommand(message, skills.slash().skills());
    ASSERT_EQ(route, SlashRoute::send(QStringLiteral("coding")));
    chat.sendMessage(message, std::nullopt, route.command);

    ASSERT_TRUE(waitUntil([this] { return skills.sheet().has_value(); }));
    EXPECT_EQ(skills.sheet()->only, "coding");
    EXPECT_EQ(chat.refusedSkillId(), "coding");
    ASSERT_TRUE(modifier->statusSheet());
    EXPECT_EQ(modifier->statusView()->title(), "Ask Codex");
    // A single request shows that the refused message is not sent a second time.
    EXPECT_EQ(backend.server().requests("POST", "/api/private/chat").size(), 1u);
    // The modifier has pointers to the local codebase and a reference to the local chat, while its
    // surface belongs to the fixture and lives on. It has to go before the locals do.
    delete modifier;
}

TEST_F(MacChatSkillsModifierTest, Screenshots)
{
    surface.resize(560, 900);
    // Index 1 becomes a ready skill with a device, a report time and an open choice of codebase,
    // and index 4 is switched off, so that the pictures show several states at once.
    std::vector<ChatSkillState> shown = skills.slash().skills();
    shown[1].status = ChatSkillState::Status::ready;
    shown[1].reason = QStringLiteral("several_codebases");
    shown[1].fix.reset();
    shown[1].device = QStringLiteral("Studio Mac");
    shown[1].lastReportAt = QStringLiteral("2026-12-18T09:30:00Z");
    shown[4].status = ChatSkillState::Status::off;
    skills.slash().setSkills(shown);
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        const QString appearance = dark ? QStringLiteral("dark") : QStringLiteral("light");
        type(QStringLiteral("/"));
        QApplication::processEvents();
        EXPECT_FALSE(isBlank(takeScreenshot(*menu, QStringLiteral("slash-menu-") + appearance)));
        type(QStringLiteral("/zz"));
        QApplication::processEvents();
        EXPECT_FALSE(isBlank(takeScreenshot(*menu, QStringLiteral("slash-menu-empty-") + appearance)));
        // An empty draft hides the menu before the sheets are pictured.
        type(QString());
        skills.setSheet(MacChatSkills::Sheet{});
        modifier->statusSheet()->resize(440, 520);
        QApplication::processEvents();
        EXPECT_FALSE(isBlank(takeScreenshot(*modifier->statusSheet(), QStringLiteral("skills-status-") + appearance)));
        skills.setSheet(MacChatSkills::Sheet{QStringLiteral("coding")});
        // The sheet is asked for again after each setSheet, since a pointer kept from the previous
        // sheet may no longer be the open one.
        modifier->statusSheet()->resize(440, 240);
        QApplication::processEvents();
        EXPECT_FALSE(isBlank(takeScreenshot(*modifier->statusSheet(), QStringLiteral("skills-status-one-") + appearance)));
        skills.setSheet(std::nullopt);
        codebase.choices = {{QUuid::createUuid(), QStringLiteral("app"), QStringLiteral("github.com/acme/app")},
                            {QUuid::createUuid(), QStringLiteral("site"), std::nullopt}};
        skills.setAwaitingCodebase(MacChatSkills::Pending{QStringLiteral("/coding why?"), QStringLiteral("coding")});
        QApplication::processEvents();
        EXPECT_FALSE(isBlank(takeScreenshot(*modifier->codebaseSheet(), QStringLiteral("codebase-choice-") + appearance)));
        // Closes the choice, so the second appearance starts with no sheet open, just like the
        // first.
        skills.setAwaitingCodebase(std::nullopt);
    }
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
