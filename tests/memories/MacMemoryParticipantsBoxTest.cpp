// The participants box over a memory's model and the stand-in's contacts: typing and picking
// people with the keyboard, the invitees button, removing chips, the shared fold and its summary,
// and the saved list's refusal shown in the header.

#include "WidgetTesting.h"

#include "api/models/MemoryDetailResponse.h"
#include "core/Defaults.h"
#include "memories/MemoryDetailViewModel.h"
#include "memories/views/MacMemoryParticipantsBox.h"
#include "memories/views/MacParticipantsTextField.h"
#include "people/ContactsStore.h"
#include "support/RunTask.h"
#include "support/Screenshot.h"
#include "support/TestBackend.h"
#include "support/TestClock.h"
#include "ui/Appearance.h"
#include "ui/RevealClip.h"
#include "ui/MotionPreference.h"
#include "ui/Palette.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using test::namedChild;
using test::typeInto;
using test::waitUntil;

// The id appears again inside the path below, and the two must agree: saves and lastSaved look
// requests up by that path, so changing one alone would leave them finding no save from this
// model.
const QString participantsMemoryId = QStringLiteral("mem-demo-1");
const std::string attendeesPath = "/api/private/mobile/memories/mem-demo-1/attendees";

// Whether the key was taken, as the field's owner sees it.
bool press(QWidget& field, int key)
{
    // The event carries no text, so this suits keys handled by their code, not letters; those go
    // through typeInto. Qt passes a key that a widget ignores on to its parents up to the window,
    // so false means that none of them took it, not just the field.
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&field, &event);
    return event.isAccepted();
}

// The shown widgets of that name: parts made again leave their old copies hidden until deleted.
template <typename T = QWidget>
QList<T*> shown(QWidget& parent, const char* name)
{
    QList<T*> found;
    for (T* widget : parent.findChildren<T*>(QString::fromLatin1(name)))
        if (widget->isVisibleTo(&parent))
            found.append(widget);
    return found;
}

// Sends press and release straight to the given widget, without looking for a child under the
// point, so a click on the box is the box's own even where a chip or the field lies there.
void click(QWidget& widget)
{
    const QPointF at(2, 2);
    QMouseEvent down(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The last but one argument is the state of the buttons after the event: left is held after
    // the press, and none is held after the release.
    QMouseEvent up(QEvent::MouseButtonRelease, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &down);
    QApplication::sendEvent(&widget, &up);
}

// One invitee for each case the button must tell apart: no answer, accepted, declined, the user's
// own entry, and a blank name with spaces around the address. With Ann already present, what
// remains to offer is Bo Park, You and gus.hale.
std::vector<MemoryCalendarInvitee> invitees()
{
    return {{QStringLiteral("Ann Lee"), QStringLiteral("ann.lee@acme.io"), std::nullopt, false},
            {QStringLiteral("Bo Park"), QStringLiteral("bo.park@acme.io"), QStringLiteral("accepted"), false},
            {QStringLiteral("Dee Ray"), QStringLiteral("dee.ray@acme.io"), QStringLiteral("declined"), false},
            {QStringLiteral("Demo"), QStringLiteral("demo@keldra.local"), std::nullopt, true},
            {QStringLiteral("  "), QStringLiteral(" gus.hale@acme.io "), std::nullopt, false}};
}

// Boxes made here share one model, one contacts store and one defaults file, which is how a second
// box can follow the first. A box holds pointers into the fixture, so a test keeps it in a local
// variable that goes away before the members do.
class MacMemoryParticipantsBoxTest : public ::testing::Test {
protected:
    MacMemoryParticipantsBoxTest() { model->setIsDetailCaughtUp(true); }
    ~MacMemoryParticipantsBoxTest() override
    {
        // Both overrides live in shared objects that outlast the test. Resetting them here rather
        // than at the end of a test body also covers an ASSERT that returns early.
        Appearance::shared().setOverride(std::nullopt);
        MotionPreference::shared().setOverride(std::nullopt);
    }

    // isNote picks the wording for a note, such as the title WHO. The box is returned hidden, and
    // the caller decides when to show it.
    std::unique_ptr<MacMemoryParticipantsBox> makeBox(bool isNote = false)
    {
        MacMemoryParticipantsBox::Services services{&defaults, nullptr, backend.sharedClient(), &contacts};
        auto box = std::make_unique<MacMemoryParticipantsBox>(*model, isNote, services);
        box->resize(460, 120);
        return box;
    }

    // Shown and active, with the contacts loaded and the field focused, as after a click into it.
    std::unique_ptr<MacMemoryParticipantsBox> makeEditingBox()
    {
        auto box = makeBox();
        box->show();
        box->activateWindow();
        // Tests read the suggestions right after typing, without waiting, so the contacts must be
        // in by now. EXPECT stands here because ASSERT returns without a value and wouldn't
        // compile in a function that returns the box.
        EXPECT_TRUE(waitUntil([&] { return box->isActiveWindow() && contacts.loaded(); }));
        box->activate();
        // Focus may arrive some events after the request. Suggestions depend on the box being in
        // editing, so typing before this point could show none.
        EXPECT_TRUE(waitUntil([&] { return box->isEditing(); }));
        return box;
    }

    static MacParticipantsTextField& field(MacMemoryParticipantsBox& box)
    {
        return namedChild<MacParticipantsTextField>(box, "memory-participants-add");
    }

    static QStringList suggestionLabels(MacMemoryParticipantsBox& box)
    {
        QStringList labels;
        // The labels are the accessible names, so these checks also pin what a screen reader is
        // given, for example "Demo User (you)".
        for (const auto* row : shown<QAbstractButton>(box, "memory-participant-suggestion"))
            labels.append(row->accessibleName());
        return labels;
    }

    static QStringList chipNames(MacMemoryParticipantsBox& box)
    {
        QStringList names;
        // The name label is looked up inside the shown chip, not across the box, so chips that
        // were replaced but not yet deleted add no names.
        for (auto* chip : shown(box, "memory-participant"))
            names.append(chip->findChild<QLabel*>(QStringLiteral("memory-participant-name"))->text());
        return names;
    }

    std::size_t saves() { return backend.server().requests("PUT", attendeesPath).size(); }
    // The list of the last save that reached the stand-in. The model sends one save at a time and
    // only the newest of those waiting, so saves made in a row may reach it as one.
    QStringList lastSaved()
    {
        const auto requests = backend.server().requests("PUT", attendeesPath);
        QStringList names;
        // No save yet reads as an empty list, the same as a save of no one.
        if (requests.empty())
            return names;
        const auto body = nlohmann::json::parse(requests.back().body);
        for (const auto& name : body["attendees"])
            names.append(QString::fromStdString(name.get<std::string>()));
        return names;
    }
    // Compares lists instead of counting requests, because several quick changes may arrive as a
    // single save. Once the newest saved list equals the model's, the last change has arrived.
    bool settled() { return waitUntil([&] { return lastSaved() == model->attendees(); }); }

    void linkInvitees()
    {
        MemoryDetailResponse detail;
        detail.id = participantsMemoryId;
        // calendarEvent is optional and must be given a value before its invitees can be set. Only
        // the id and the event are filled in; participants are set separately with setAttendees,
        // and the invitees test expects them to survive this call.
        detail.calendarEvent.emplace();
        detail.calendarEvent->invitees = invitees();
        model->setDetail(detail);
    }

    // Declared before defaults, so the folder exists when the file's path is formed and is deleted
    // after defaults is gone. GoogleTest builds a new fixture for each test, so a fold saved by
    // one test doesn't reach the next.
    QTemporaryDir folder;
    Defaults defaults{folder.filePath(QStringLiteral("defaults.json"))};
    // Must stay above model, which takes its client and the clock when it is constructed.
    test::TestBackend backend;
    test::TestClock clock;
    ContactsStore contacts;
    std::shared_ptr<MemoryDetailViewModel> model =
        std::make_shared<MemoryDetailViewModel>(participantsMemoryId, backend.sharedClient(), false, clock);
};

// The stand-in knows the user's own entry (also at acme.io) and eight colleagues there: a search
// for the domain shows six, the user's own first, then by name, without those already present.
TEST_F(MacMemoryParticipantsBoxTest, TypingOffersContactsAndTheKeyboardPicksOne)
{
    const auto box = makeEditingBox();
    MacParticipantsTextField& add = field(*box);
    EXPECT_EQ(add.placeholderText(), "Add who was there…");
    EXPECT_TRUE(suggestionLabels(*box).isEmpty());

    // Capitals against lower-case addresses: the search ignores case.
    typeInto(add, QStringLiteral("ACME"));
    EXPECT_EQ(suggestionLabels(*box),
              (QStringList{"Demo User (you)", "Ann Lee", "Bo Park", "Cy Diaz", "Dee Ray", "Eve Stone"}));
    EXPECT_TRUE(press(add, Qt::Key_Up)) << "Up on the first suggestion is taken and moves nothing";
    EXPECT_EQ(box->highlighted(), 0);
    // Eight presses over six rows. Stopping at the end gives index 5, while wrapping round would
    // give 2, so the number of presses tells the two apart. Two Ups then lead to 3.
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(press(add, Qt::Key_Down));
    EXPECT_EQ(box->highlighted(), 5) << "Down stops at the last";
    press(add, Qt::Key_Up);
    press(add, Qt::Key_Up);
    EXPECT_EQ(box->highlighted(), 3);
    typeInto(add, QStringLiteral("."));
    EXPECT_EQ(box->highlighted(), 0) << "typing starts over at the first";
    // Two steps from the first row reach index 2, Bo Park, in the order listed above.
    press(add, Qt::Key_Down);
    press(add, Qt::Key_Down);

    EXPECT_TRUE(press(add, Qt::Key_Return));
    // An entry with an address is kept as name<address>, and the chip shows the name part alone.
    EXPECT_EQ(model->attendees(), QStringList{"Bo Park<bo.park@acme.io>"}) << "the highlighted one, not the typed text";
    EXPECT_TRUE(add.text().isEmpty());
    EXPECT_EQ(chipNames(*box), QStringList{"Bo Park"});
    ASSERT_TRUE(waitUntil([&] { return box->focusWidget() == &add && box->isEditing(); })) << "the field keeps the focus";
    // The placeholder depends on whether anyone is present: it asked who was there while the list
    // was empty.
    EXPECT_EQ(add.placeholderText(), "Add a person…");

    typeInto(add, QStringLiteral("acme"));
    // Bo Park has dropped out as present, so the next colleague by name, Finn Cole, moves into the
    // sixth place.
    EXPECT_EQ(suggestionLabels(*box),
              (QStringList{"Demo User (you)", "Ann Lee", "Cy Diaz", "Dee Ray", "Eve Stone", "Finn Cole"}));
    // Nothing was moved after typing, so Return takes the first row. The user's own contact is
    // stored as plain "You", without name or address.
    press(add, Qt::Key_Return);
    EXPECT_EQ(model->attendees(), (QStringList{"Bo Park<bo.park@acme.io>", "You"})) << "the user's own entry";

    // Without a suggestion the typed text is the entry; an address gains its local part as name.
    typeInto(add, QStringLiteral(" zed@new.io "));
    EXPECT_TRUE(suggestionLabels(*box).isEmpty());
    press(add, Qt::Key_Return);
    EXPECT_EQ(model->attendees().last(), "zed<zed@new.io>");
    typeInto(add, QStringLiteral("demo@acme.io"));
    EXPECT_EQ(suggestionLabels(*box), QStringList{}) << "the user is present as You";
    press(add, Qt::Key_Return);
    // The typed address is recognised as the user's, and You is already there, so the list stays
    // at Bo Park, You and zed.
    EXPECT_EQ(model->attendees().size(), 3) << "the user's other address is also You";
    ASSERT_TRUE(settled());
    // Taken after settled, since a save still on its way from the picks above would otherwise
    // raise the count later and look like one caused by the repeats below.
    const std::size_t sent = saves();

    typeInto(add, QStringLiteral("ZED@NEW.IO"));
    press(add, Qt::Key_Return);
    // The text is cleared even though no one was added, so a repeated person doesn't stay behind
    // in the field.
    EXPECT_TRUE(add.text().isEmpty());
    EXPECT_EQ(model->attendees().size(), 3) << "the same address in capitals is the same person";
    press(add, Qt::Key_Return);
    EXPECT_EQ(model->attendees().size(), 3) << "a blank text adds nothing";
    EXPECT_EQ(saves(), sent);
    EXPECT_EQ(box->focusWidget(), &add);

    // Editing ends with the focus, and the text typed next is the same kind that brought up six
    // suggestions before.
    add.clearFocus();
    EXPECT_FALSE(box->isEditing());
    typeInto(add, QStringLiteral("acme"));
    EXPECT_TRUE(suggestionLabels(*box).isEmpty()) << "suggestions show only while editing";
}

// Escape empties a typed text before it takes its usual way; Backspace in the empty field takes the
// last person away, and deletes a character otherwise.
TEST_F(MacMemoryParticipantsBoxTest, EscapeAndBackspaceReachTheBoxFirst)
{
    model->setAttendees({"Ann", "Bo"});
    const auto box = makeEditingBox();
    MacParticipantsTextField& add = field(*box);

    typeInto(add, QStringLiteral("Cy"));
    // With text in the field, Backspace is the field's own: "Cy" becomes "C" and both people stay.
    EXPECT_TRUE(press(add, Qt::Key_Backspace));
    EXPECT_EQ(add.text(), "C");
    EXPECT_EQ(model->attendees(), (QStringList{"Ann", "Bo"}));
    EXPECT_TRUE(press(add, Qt::Key_Escape));
    EXPECT_TRUE(add.text().isEmpty());
    EXPECT_EQ(box->focusWidget(), &add);
    // The first Escape was taken to empty the text. This one comes back unaccepted, which lets the
    // window act on it, for instance to close.
    EXPECT_FALSE(press(add, Qt::Key_Escape)) << "an empty field leaves Escape to the window";

    // People go from the end of the list, one for each press: first Bo, then Ann.
    EXPECT_TRUE(press(add, Qt::Key_Backspace));
    EXPECT_EQ(model->attendees(), QStringList{"Ann"});
    EXPECT_TRUE(press(add, Qt::Key_Backspace));
    EXPECT_TRUE(model->attendees().isEmpty());
    ASSERT_TRUE(settled());
    const std::size_t sent = saves();
    press(add, Qt::Key_Backspace);
    EXPECT_TRUE(model->attendees().isEmpty());
    EXPECT_EQ(saves(), sent) << "no one left to remove: nothing saved";
}

// Only invitees who did not decline and are not present yet are offered; the user's own invitation
// is You. A chip's button removes every exact copy of its entry.
TEST_F(MacMemoryParticipantsBoxTest, InviteesAreAddedInOneStepAndChipsRemoved)
{
    // A note's box: the title and the placeholder checked below differ from those of other
    // memories.
    const auto box = makeBox(true);
    box->show();
    auto& inviteesButton = namedChild<QPushButton>(*box, "memory-participants-add-invitees");
    EXPECT_FALSE(inviteesButton.isVisible()) << "no linked event";
    EXPECT_EQ(field(*box).placeholderText(), "Add who this is about…");
    EXPECT_EQ(namedChild<QLabel>(*box, "memory-participants-title").text(), "WHO");

    // Ann stands here as a bare address, without the name her invitation has, so leaving her out
    // of the offer takes a match by address. The two equal Cy entries are for the removal further
    // down.
    model->setAttendees({"ann.lee@acme.io", "Cy", "Cy"});
    linkInvitees();
    ASSERT_TRUE(inviteesButton.isVisible());
    // Of the five invitees, Ann is present and Dee declined. The blank name falls back to the
    // local part of the trimmed address, gus.hale. The tooltip is rich text made from plain text,
    // so signs such as < in a name are shown and not read as markup.
    EXPECT_EQ(inviteesButton.toolTip(), Qt::convertFromPlainText("Add all invitees: Bo Park, You, gus.hale", Qt::WhiteSpaceNoWrap));
    EXPECT_EQ(inviteesButton.accessibleName(), "Add all invitees");
    inviteesButton.click();
    // New people go after those present, in the order of the invitation, and the existing entries
    // stay as they were, duplicates included.
    EXPECT_EQ(model->attendees(), (QStringList{"ann.lee@acme.io", "Cy", "Cy", "Bo Park<bo.park@acme.io>", "You",
                                               "gus.hale<gus.hale@acme.io>"}));
    EXPECT_FALSE(inviteesButton.isVisible()) << "everyone invited is present";
    EXPECT_EQ(chipNames(*box), (QStringList{"ann.lee", "Cy", "Cy", "Bo Park", "You", "gus.hale"}));
    for (auto* chip : shown(*box, "memory-participant")) {
        const auto* name = chip->findChild<QLabel*>(QStringLiteral("memory-participant-name"));
        // You is set apart by the accent colour; the other names use the body ink.
        EXPECT_EQ(name->palette().color(QPalette::WindowText), name->text() == "You" ? Palette::accent() : Palette::bodyInk())
            << name->text().toStdString();
    }

    // The loop ends on the last Cy chip, but either would do: the button removes by the entry's
    // text, and both are equal. Removal makes chips again, so this pointer shouldn't be used after
    // the click.
    QToolButton* removeCy = nullptr;
    for (auto* chip : shown(*box, "memory-participant"))
        if (chip->findChild<QLabel*>()->text() == "Cy")
            removeCy = chip->findChild<QToolButton*>(QStringLiteral("memory-participant-remove"));
    ASSERT_NE(removeCy, nullptr);
    EXPECT_EQ(removeCy->accessibleName(), "Remove Cy");
    removeCy->click();
    EXPECT_EQ(model->attendees(), (QStringList{"ann.lee@acme.io", "Bo Park<bo.park@acme.io>", "You",
                                               "gus.hale<gus.hale@acme.io>"}));
    EXPECT_TRUE(settled());
}

// A refused save puts the kept list back and says so in the header until the next save.
TEST_F(MacMemoryParticipantsBoxTest, ARefusedSaveShowsInTheHeader)
{
    const auto box = makeBox();
    box->show();
    devserver::Fault refusal;
    refusal.status = 500;
    refusal.body = R"({"error":"Internal error"})";
    // Set before the participant is added, because the save starts from that call and the fault
    // applies to the next PUT on this path.
    backend.server().failNext("PUT", attendeesPath, refusal);
    auto& error = namedChild<QLabel>(*box, "memory-participants-error");
    EXPECT_FALSE(error.isVisible());

    box->addParticipant(QStringLiteral("Ann"));
    EXPECT_EQ(chipNames(*box), QStringList{"Ann"});
    ASSERT_TRUE(waitUntil([&] { return error.isVisible(); }));
    EXPECT_EQ(error.text(), "Couldn't save the participants. Try again.");
    EXPECT_TRUE(chipNames(*box).isEmpty());

    box->addParticipant(QStringLiteral("Bo"));
    // Checked without waiting: the message goes as soon as a new save is begun, not when it
    // succeeds.
    EXPECT_FALSE(error.isVisible());
}

// The fold is one setting for every box, kept across restarts; folded, the box shows initials.
TEST_F(MacMemoryParticipantsBoxTest, TheFoldIsSharedAndSummarisesTheParticipants)
{
    const auto first = makeEditingBox();
    const auto second = makeBox();
    second->show();
    // Leaves a text in the field so that the fold has something to drop.
    typeInto(field(*first), QStringLiteral("ann"));
    auto& fold = namedChild<QToolButton>(*first, "memory-participants-toggle");
    EXPECT_EQ(fold.toolTip(), "Fold participants");

    fold.click();
    EXPECT_TRUE(first->collapsed());
    // The second box was not touched. It follows through the setting both share, within the same
    // click.
    EXPECT_TRUE(second->collapsed());
    EXPECT_TRUE(first->query().isEmpty()) << "folding drops the typed text";
    EXPECT_EQ(fold.toolTip(), "Show participants");
    for (auto* box : {first.get(), second.get()}) {
        // The field goes only when the fold's movement is over, hence the wait, while collapsed()
        // has already changed.
        EXPECT_TRUE(waitUntil([&] { return !field(*box).isVisible(); }));
        ASSERT_EQ(shown<QLabel>(*box, "memory-participants-none").size(), 1);
        EXPECT_EQ(shown<QLabel>(*box, "memory-participants-none").first()->text(), "No one added");
    }
    EXPECT_TRUE(makeBox()->collapsed());
    // A second Defaults opened on the same file sees what was written to disk, not what the first
    // one holds in memory.
    EXPECT_TRUE(Defaults(defaults.filePath()).boolValue(QStringLiteral("memoryParticipantsCollapsed")))
        << "kept for the next start";

    struct Case {
        int count;
        int badges;
        QString more;
    };
    // Up to eight badges are shown and the rest are counted: 9 people give 8 and "+1", 11 give 8
    // and "+3", while exactly 8 need no count. The step from 11 down to 1 also checks that surplus
    // badges and the count disappear.
    for (const Case& c : {Case{9, 8, "+1"}, Case{8, 8, {}}, Case{11, 8, "+3"}, Case{1, 1, {}}}) {
        QStringList people{"You"};
        for (int i = 1; i < c.count; ++i)
            people.append(QStringLiteral("Person %1<p%1@acme.io>").arg(i));
        model->setAttendees(people);
        const QList<QWidget*> badges = shown(*second, "memory-participant-badge");
        ASSERT_EQ(badges.size(), c.badges) << c.count;
        EXPECT_EQ(badges.first()->accessibleName(), "You");
        // With a single person there is no second badge to index.
        if (c.count > 1) {
            EXPECT_EQ(badges[1]->toolTip(), Qt::convertFromPlainText("Person 1 · p1@acme.io", Qt::WhiteSpaceNoWrap));
        }
        const QList<QLabel*> more = shown<QLabel>(*second, "memory-participants-more");
        EXPECT_EQ(more.isEmpty() ? QString() : more.first()->text(), c.more) << c.count;
    }

    // A click on the folded box unfolds it without focusing the field; a click on the open box focuses it.
    const int ticks = second->focusTick();
    // The click goes to the second box and the first one opens too. The tick stands for requests
    // to focus the field, so an unchanged number means that unfolding alone asked for none.
    click(*second);
    EXPECT_FALSE(first->collapsed());
    EXPECT_EQ(second->focusTick(), ticks);
    click(*second);
    EXPECT_EQ(second->focusTick(), ticks + 1);
}

// The chips' row folds and unfolds over a run from the height it shows; a fold undone midway
// leaves the row open at its own height, and with less motion the fold is at once.
TEST_F(MacMemoryParticipantsBoxTest, TheRowFoldsInAnEaseFromWhereItStands)
{
    model->setAttendees({"You", "Ann Lee<ann.lee@acme.io>", "Bo Park<bo.park@acme.io>"});
    const auto box = makeBox();
    box->show();
    ASSERT_TRUE(waitUntil([&] { return box->isVisible(); }));
    auto& row = *box->findChild<RevealClip*>();
    // Carries out the pending layout now, so that the height measured next is the real open
    // height. The later comparisons all rest on it.
    box->layout()->activate();
    const int openHeight = row.shownExtent();
    ASSERT_GT(openHeight, 0);

    box->toggleCollapsed();
    EXPECT_TRUE(row.isMoving());
    EXPECT_EQ(chipNames(*box).size(), 3) << "the chips show while the row folds";
    // Waits until the row has visibly shrunk, so that the next toggle really turns round a fold in
    // progress.
    ASSERT_TRUE(waitUntil([&] { return row.shownExtent() < openHeight; }));
    box->toggleCollapsed();
    EXPECT_TRUE(row.isMoving()) << "unfolding goes on from the height shown";
    ASSERT_TRUE(waitUntil([&] { return !row.isMoving(); }));
    // Must end at exactly the first height: a run begun from a partly folded row may not take that
    // smaller height as its goal.
    EXPECT_EQ(row.shownExtent(), openHeight);

    box->toggleCollapsed();
    ASSERT_TRUE(waitUntil([&] { return !row.isMoving(); }));
    // At the end of the fold the row is hidden, not just squeezed to nothing, which is why its
    // chips no longer count as shown.
    EXPECT_FALSE(row.isVisible());
    EXPECT_TRUE(chipNames(*box).isEmpty());

    // Set while the row is folded, so the next toggle must open it fully within the call, with no
    // wait before the checks.
    MotionPreference::shared().setOverride(true);
    box->toggleCollapsed();
    EXPECT_FALSE(row.isMoving());
    EXPECT_EQ(row.shownExtent(), openHeight);
    EXPECT_EQ(chipNames(*box).size(), 3);
}

// Takes pictures of the open and the folded box in light and dark. The checks only demand that a
// picture isn't blank; whether it looks right is for a person to judge from the four named
// screenshots.
TEST_F(MacMemoryParticipantsBoxTest, LooksRightInBothAppearances)
{
    model->setAttendees({"You", "Ann Lee<ann.lee@acme.io>", "Bo Park<bo.park@acme.io>", "cy@acme.io"});
    linkInvitees();
    // Without movement the fold is complete as soon as it is toggled, so no picture catches it
    // halfway.
    MotionPreference::shared().setOverride(true);
    for (const bool dark : {false, true}) {
        // Set before the box is made, so that it is built in the appearance to be shown.
        Appearance::shared().setOverride(dark);
        const auto box = makeEditingBox();
        typeInto(field(*box), QStringLiteral("e"));
        // Moves the highlight off the first suggestion, so the picture shows it on a row chosen
        // with the keyboard.
        press(field(*box), Qt::Key_Down);
        box->resize(460, box->heightForWidth(460));
        const QImage open = test::takeScreenshot(*box, QString("memory-participants-%1").arg(dark ? "dark" : "light"));
        EXPECT_FALSE(test::isBlank(open));
        box->toggleCollapsed();
        box->layout()->activate();
        // The height is asked for again because folding changes what the box holds; the width
        // stays the same in all pictures.
        box->resize(460, box->heightForWidth(460));
        const QImage folded =
            test::takeScreenshot(*box, QString("memory-participants-folded-%1").arg(dark ? "dark" : "light"));
        EXPECT_FALSE(test::isBlank(folded));
        // The fold is kept in the shared defaults, so without this the dark pass would begin with
        // a folded box.
        box->toggleCollapsed();
    }
}

// The field keeps its caret when given the text it shows, and takes focus once for each new tick,
// only while it is in a shown window.
TEST(MacParticipantsTextFieldTest, KeepsTheCaretAndTakesFocusOncePerTick)
{
    int submits = 0;
    // A field on its own, without a box. Of its callbacks only the second, the one for submitting,
    // is filled in; 3 is the tick it starts from, so the first request must bring a different
    // number.
    MacParticipantsTextField field({{}, [&] { ++submits; }, {}, {}, {}}, 3);
    field.setText(QStringLiteral("Ann Lee"));
    field.setCursorPosition(2);
    // Setting the text anew would move the caret to the end, 7. Equal text is left alone, which
    // matters when an owner hands back the text after each key.
    field.setTextIfChanged(QStringLiteral("Ann Lee"));
    EXPECT_EQ(field.cursorPosition(), 2);

    field.setFocusTick(4);
    // Gives a focus request that was put off until the event loop its chance to run while the
    // field is still hidden.
    QApplication::processEvents();
    field.show();
    field.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return field.isActiveWindow(); }));
    // Activating the window may give the field focus by itself. Clearing it first means that any
    // focus seen afterwards comes from a tick.
    field.clearFocus();
    field.setFocusTick(4);
    QApplication::processEvents();
    EXPECT_FALSE(field.hasFocus()) << "a request made while hidden is not retried";
    field.setFocusTick(5);
    EXPECT_TRUE(waitUntil([&] { return field.hasFocus(); }));

    EXPECT_TRUE(press(field, Qt::Key_Return));
    EXPECT_EQ(submits, 1);
    // The field reports Return and leaves its text alone; clearing it after a pick is up to the
    // owner, as the box does.
    EXPECT_EQ(field.text(), "Ann Lee");
    EXPECT_TRUE(press(field, Qt::Key_Down)) << "taken even without a callback";
    EXPECT_EQ(field.cursorPosition(), 2);
}

} // namespace
} // namespace keldra
