#include "ChatSkillsFakes.h"

#include "app/Navigation.h"
#include "chat/ChatViewModel.h"
#include "chat/MacChatSkills.h"
#include "chat/views/CodebaseChoiceView.h"
#include "chat/views/MacChatSkillsModifier.h"
#include "chat/views/MacSlashMenu.h"
#include "chat/views/SkillsStatusView.h"
#include "chat/views/SlashCommandMenu.h"
#include "platform/Pasteboard.h"
#include "support/RunTask.h"
#include "support/Screenshot.h"
#include "support/TestBackend.h"
#include "ui/Appearance.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

class CopiedDetails : public Pasteboard {
public:
    void setContents(const PasteboardContents& contents) override { copied.push_back(contents.plainText); }
    std::vector<QString> copied;
};

// A compose box: the field, the menu above it and the draft they share.
class MacSlashMenuTest : public ::testing::Test {
protected:
    MacSlashMenuTest()
    {
        auto* layout = new QVBoxLayout(&surface);
        menu = new MacSlashMenu(skills, Binding<QString>::to(draft, [this] { menu->refresh(); }), [this] { ++chosen; },
                                &surface);
        field = new QPlainTextEdit(&surface);
        layout->addWidget(menu);
        layout->addWidget(field);
        menu->watchKeys(field);
        surface.show();
    }

    void type(const QString& text)
    {
        draft = text;
        menu->refresh();
    }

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
    int chosen = 0;
};

TEST_F(MacSlashMenuTest, ShowsWhileACommandWordIsTyped)
{
    EXPECT_FALSE(menu->isVisible());
    type(QStringLiteral("/"));
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(listed().size(), 11);
    type(QStringLiteral("/DR"));
    EXPECT_EQ(listed(), (QStringList{"slash-command-draft", "slash-command-email"}));
    type(QStringLiteral("/zz"));
    EXPECT_TRUE(menu->isVisible()) << "an empty result still shows the hint";
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(menu->findChild<QLabel*>(QStringLiteral("slash-command-empty"))->text(),
              "No command matches. Type /skills to see them all.");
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
}

TEST_F(MacSlashMenuTest, ChoosingFillsTheCommandOrOpensTheSheet)
{
    type(QStringLiteral("/ca"));
    QTest::mouseClick(menu->menu()->rowButton(0), Qt::LeftButton);
    EXPECT_EQ(draft, "/catchup ");
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(skills.sheet());

    type(QStringLiteral("/cod"));
    QTest::mouseClick(menu->menu()->rowButton(0), Qt::LeftButton);
    EXPECT_EQ(draft, "/cod") << "a skill that needs setup keeps the draft";
    ASSERT_TRUE(skills.sheet());
    EXPECT_EQ(skills.sheet()->only, "coding");

    type(QStringLiteral("/sk"));
    QTest::mouseClick(menu->menu()->rowButton(0), Qt::LeftButton);
    EXPECT_EQ(draft, "");
    ASSERT_TRUE(skills.sheet());
    EXPECT_EQ(skills.sheet()->identity(), "all");
    EXPECT_EQ(chosen, 3);
}

TEST_F(MacSlashMenuTest, ArrowsReturnAndEscape)
{
    field->setFocus();
    type(QStringLiteral("/"));
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(menu->menu()->highlighted(), 1);
    QTest::keyClick(field, Qt::Key_Up);
    QTest::keyClick(field, Qt::Key_Up);
    EXPECT_EQ(menu->menu()->highlighted(), 10) << "wraps to the last skill";
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(draft, "/research ");
    EXPECT_TRUE(field->toPlainText().isEmpty()) << "the key went to the menu, not the field";

    type(QStringLiteral("/r"));
    EXPECT_FALSE(menu->menu()->highlighted()) << "a new list starts without a highlight";
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->toPlainText(), "\n") << "without a highlight Return is the field's";
    EXPECT_EQ(draft, "/r");

    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(menu->isVisible());
    menu->refresh();
    EXPECT_FALSE(menu->isVisible()) << "stays hidden for the same draft";
    type(QStringLiteral("/re"));
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(chosen, 1);
}

class MacChatSkillsModifierTest : public MacSlashMenuTest {
protected:
    MacChatSkillsModifierTest()
    {
        navigation.setAccountSettingsAvailable(true);
        MacChatSkillsModifier::Environment environment;
        environment.navigation = &navigation;
        environment.codebase = &codebase;
        environment.pasteboard = &pasteboard;
        modifier = new MacChatSkillsModifier(surface, environment, skills, chat, std::nullopt, false,
                                             [this](const QString& text, const QString& command) {
                                                 sent.emplace_back(text, command);
                                             });
    }

    ~MacChatSkillsModifierTest() override { delete modifier; }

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
    skills.setSheet(MacChatSkills::Sheet{QStringLiteral("coding")});
    ASSERT_TRUE(modifier->statusSheet());
    EXPECT_TRUE(modifier->statusSheet()->isVisible());
    EXPECT_EQ(modifier->statusView()->title(), "Ask Codex");
    ASSERT_TRUE(sheetButton(QStringLiteral("skill-copy")));
    QTest::mouseClick(sheetButton(QStringLiteral("skill-copy")), Qt::LeftButton);
    ASSERT_EQ(pasteboard.copied.size(), 1u);
    EXPECT_TRUE(pasteboard.copied[0].startsWith("skill: coding\nstatus: needs_setup"));
    EXPECT_EQ(sheetButton(QStringLiteral("skill-copy"))->text(), "Copied");

    QTest::mouseClick(sheetButton(QStringLiteral("skill-open-settings")), Qt::LeftButton);
    EXPECT_FALSE(skills.sheet());
    EXPECT_FALSE(modifier->statusSheet());
    EXPECT_EQ(navigation.settingsSection(), MacSettingsSection::setup);

    navigation.setSettingsSection(std::nullopt);
    std::vector<ChatSkillState> elsewhere = skills.slash().skills();
    elsewhere[1].status = ChatSkillState::Status::notHere;
    elsewhere[1].action = QStringLiteral("open-mac");
    skills.slash().setSkills(elsewhere);
    skills.setSheet(MacChatSkills::Sheet{QStringLiteral("coding")});
    ASSERT_TRUE(sheetButton(QStringLiteral("skill-open-settings")));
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
    skills.setSheet(MacChatSkills::Sheet{});
    EXPECT_EQ(modifier->statusView()->title(), "Skills");
    EXPECT_FALSE(modifier->statusSheet()->findChild<QWidget*>(QStringLiteral("skill-card-skills")))
        << "the overview gets no card";
    QPushButton* test = sheetButton(QStringLiteral("skill-test"));
    ASSERT_TRUE(test);
    QTest::mouseClick(test, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return !modifier->statusView()->testing(); }));
    ASSERT_EQ(codebase.retried.size(), 1u);
    EXPECT_TRUE(codebase.retried[0]);
    EXPECT_EQ(chat.pendingConversationId(), codebase.retried[0]) << "the chat got an id to test with";
}

TEST_F(MacChatSkillsModifierTest, CodebaseChoiceSendsTheHeldMessageOnceOrDropsIt)
{
    codebase.choices = {{QUuid::createUuid(), QStringLiteral("app"), QStringLiteral("github.com/acme/app")},
                        {QUuid::createUuid(), QStringLiteral("site"), std::nullopt}};
    skills.setAwaitingCodebase(MacChatSkills::Pending{QStringLiteral("/coding where?"), QStringLiteral("coding")});
    ASSERT_TRUE(modifier->codebaseSheet());
    auto* cancel = modifier->codebaseSheet()->findChild<QPushButton*>(QStringLiteral("codebase-choice-cancel"));
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_FALSE(skills.awaitingCodebase());
    EXPECT_FALSE(modifier->codebaseSheet());

    skills.setAwaitingCodebase(MacChatSkills::Pending{QStringLiteral("/coding why?"), QStringLiteral("coding")});
    const QString site = QStringLiteral("codebase-choice-") + codebase.choices[1].id.toString(QUuid::WithoutBraces);
    auto* row = modifier->codebaseSheet()->findChild<QPushButton*>(site);
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->findChild<QLabel*>(QStringLiteral("codebase-choice-repository")));
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_FALSE(skills.awaitingCodebase()) << "cleared at once";
    ASSERT_TRUE(waitUntil([this] { return !sent.empty(); }));
    QApplication::processEvents();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], std::make_pair(QStringLiteral("/coding why?"), QStringLiteral("coding")));
    ASSERT_EQ(codebase.chosen.size(), 1u);
    EXPECT_EQ(codebase.chosen[0].first, codebase.choices[1].id);
    EXPECT_EQ(codebase.chosen[0].second, chat.pendingConversationId());
}

TEST_F(MacChatSkillsModifierTest, FocusAndLeavingTellTheCapability)
{
    surface.hide();
    EXPECT_TRUE(codebase.left.empty()) << "a chat without any id does not call the capability";
    surface.show();
    modifier->setFocused(true);
    ASSERT_EQ(codebase.refreshed.size(), 1u);
    EXPECT_EQ(codebase.refreshed[0], chat.pendingConversationId());
    modifier->setFocused(false);
    modifier->setFocused(true);
    EXPECT_EQ(codebase.refreshed.size(), 2u);
    EXPECT_TRUE(waitUntil([this] { return !codebase.statusAskedFor.empty(); }))
        << "later refreshes ask about the pending id";
    surface.hide();
    EXPECT_EQ(codebase.left, std::vector<QString>{*chat.pendingConversationId()});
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
    chat.ensureConversationId();
    MacChatSkillsModifier::Environment environment;
    environment.apiClient = [&backend] { return backend.sharedClient(); };
    environment.codebase = &codebase;
    auto* modifier = new MacChatSkillsModifier(surface, environment, skills, chat, std::nullopt, false,
                                               [](const QString&, const QString&) {});
    const auto codingReady = [this] {
        for (const ChatSkillState& skill : skills.slash().skills()) {
            if (skill.id == QLatin1String("coding"))
                return skill.status == ChatSkillState::Status::ready;
        }
        return false;
    };
    ASSERT_TRUE(waitUntil([&] { return !skills.slash().isLoading() && codingReady(); }))
        << "this computer's readiness lifts the backend's \"no_session\"";

    const QString message = QStringLiteral("/coding where is billing computed?");
    const SlashRoute route = resolveSlashCommand(message, skills.slash().skills());
    ASSERT_EQ(route, SlashRoute::send(QStringLiteral("coding")));
    chat.sendMessage(message, std::nullopt, route.command);

    ASSERT_TRUE(waitUntil([this] { return skills.sheet().has_value(); }));
    EXPECT_EQ(skills.sheet()->only, "coding");
    EXPECT_EQ(chat.refusedSkillId(), "coding");
    ASSERT_TRUE(modifier->statusSheet());
    EXPECT_EQ(modifier->statusView()->title(), "Ask Codex");
    EXPECT_EQ(backend.server().requests("POST", "/api/private/chat").size(), 1u);
    delete modifier;
}

TEST_F(MacChatSkillsModifierTest, Screenshots)
{
    surface.resize(560, 640);
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        const QString appearance = dark ? QStringLiteral("dark") : QStringLiteral("light");
        type(QStringLiteral("/"));
        QApplication::processEvents();
        EXPECT_FALSE(isBlank(takeScreenshot(*menu, QStringLiteral("slash-menu-") + appearance)));
        skills.setSheet(MacChatSkills::Sheet{});
        modifier->statusSheet()->resize(440, 520);
        QApplication::processEvents();
        EXPECT_FALSE(isBlank(takeScreenshot(*modifier->statusSheet(), QStringLiteral("skills-status-") + appearance)));
        skills.setSheet(std::nullopt);
        codebase.choices = {{QUuid::createUuid(), QStringLiteral("app"), QStringLiteral("github.com/acme/app")},
                            {QUuid::createUuid(), QStringLiteral("site"), std::nullopt}};
        skills.setAwaitingCodebase(MacChatSkills::Pending{QStringLiteral("/coding why?"), QStringLiteral("coding")});
        QApplication::processEvents();
        EXPECT_FALSE(isBlank(takeScreenshot(*modifier->codebaseSheet(), QStringLiteral("codebase-choice-") + appearance)));
        skills.setAwaitingCodebase(std::nullopt);
    }
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
