/*
 * Drives the action input form through its real widgets and key events, and checks what it shows
 * and what it writes to its model. DraftModel plays the surface around the form: an edit lands in
 * its draft and is announced by changed(), and from then on value() answers from the draft before
 * the field's own value. Widgets are looked up by object names that contain the field key, so
 * renaming one in the form breaks these tests. Separate tests cover the plain functions for
 * durations and wall-clock times, and a final one draws the form in light and dark.
 */
#include "actions/ActionFieldsModel.h"
#include "actions/DurationText.h"
#include "actions/views/ActionFieldRow.h"
#include "actions/views/ActionFieldsView.h"
#include "core/JsonCoder.h"
#include "platform/LocalDateTime.h"
#include "support/RunTask.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>

using namespace keldra;

namespace keldra {

// GoogleTest finds this overload through the namespace of its argument, so it has to live beside
// ActionJSON. A failed comparison then prints the JSON text.
void PrintTo(const ActionJSON& value, std::ostream* out)
{
    *out << value.toJson().dump();
}

} // namespace keldra

namespace {

// The action's model as the form sees it: a draft over the fields' own values, and the errors
// the surface reports.
class DraftModel : public ActionFieldsModel {
public:
    // A draft entry wins even when it holds JSON null. A cleared field therefore stays cleared and
    // does not fall back to the value it came with.
    std::optional<ActionJSON> value(const ActionInputField& field) const override
    {
        const auto held = draft.find(field.key);
        return held != draft.end() ? std::optional(held->second) : field.value;
    }

    // An absent value is stored as null and the key is kept, because erasing it would bring the
    // field's own value back through value(). The error of an edited field is dropped, and
    // changed() comes last so that listeners read the finished state.
    void update(QString key, std::optional<ActionJSON> value) override
    {
        draft[key] = value.value_or(ActionJSON::null());
        errors.remove(key);
        ++writes;
        emit changed();
    }

    QHash<QString, QString> fieldErrors() const override { return errors; }

    // Sets an error the way the surface would, without passing through update(), so the count of
    // writes stays as it was.
    void report(const QString& key, const QString& message)
    {
        errors.insert(key, message);
        emit changed();
    }

    std::map<QString, ActionJSON> draft;
    QHash<QString, QString> errors;
    // Counts calls of update(), also those that store the same value again, which lets a test tell
    // "not written" from "written back unchanged".
    int writes = 0;
};

// The label is the key with its first letter raised, so "subject" gives "Subject". The key must
// not be empty, since its first character is read.
ActionInputField inputField(const QString& key, const QString& control, std::optional<ActionJSON> value = {})
{
    ActionInputField field;
    field.key = key;
    field.label = key.at(0).toUpper() + key.mid(1);
    field.control = control;
    field.value = std::move(value);
    return field;
}

ActionJSON text(const QString& value)
{
    return ActionJSON::string(value);
}

// Sends the events straight to the widget, so neither focus nor a shown window is needed. A line
// break goes out as the Return key; other characters travel as the event's text with key code 0,
// which is enough for the editors to insert them.
void typeInto(QWidget& widget, const QString& typed)
{
    for (const QChar character : typed) {
        const bool lineBreak = character == u'\n';
        QKeyEvent press(QEvent::KeyPress, lineBreak ? Qt::Key_Return : 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(&widget, &press);
    }
}

// The event carries no text, so this suits keys that a widget handles by their code, such as
// Backspace, Return and the arrows.
void pressKey(QWidget& widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
}

// The key must belong to a visible field: row() answers null for a chooser that is left out.
QString labelOf(const ActionFieldsView& form, const QString& key)
{
    return form.row(key)->findChild<QLabel*>(QStringLiteral("field-row-label"))->text();
}

// The captions under a row's editor, in layout order, that are not hidden.
QStringList captionsOf(const ActionFieldsView& form, const QString& key)
{
    QStringList shown;
    for (QLabel* label : form.row(key)->findChildren<QLabel*>()) {
        // The part between the first and second hyphen names the kind of caption, so a name of the
        // form x-hint-calendar gives "hint=" and the text. The row's own label does not end in the
        // key and is passed over. isHidden() is asked because no child of a form that was never
        // shown counts as visible.
        if (label->objectName().endsWith(QLatin1Char('-') + key) && !label->isHidden())
            shown << label->objectName().section(QLatin1Char('-'), 1, 1) + QLatin1Char('=') + label->text();
    }
    return shown;
}

// An empty name becomes an absent one. Building the value with ActionContact::json gives the
// expected list the same encoding as a real one.
ActionJSON contactList(std::initializer_list<std::pair<QString, QString>> people)
{
    std::vector<ActionContact> contacts;
    for (const auto& [name, email] : people)
        contacts.push_back({name.isEmpty() ? std::nullopt : std::optional(name), email});
    return ActionContact::json(contacts);
}

// Shown as the active window, so that it takes the keyboard.
bool showActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    // Activation can arrive later than the request for it, so the result is awaited, and callers
    // assert it before they rely on focus.
    return QTest::qWaitForWindowActive(&window);
}

class ActionFieldsViewTest : public ::testing::Test {
protected:
    // The appearance is shared by the whole process, so an override left in place would carry over
    // into the tests that follow.
    void TearDown() override { Appearance::shared().setOverride(std::nullopt); }

    DraftModel model;
};

TEST_F(ActionFieldsViewTest, ShowsChoosersOnlyWhileTheyBlockAndEachRowsCaptionsInOrder)
{
    // Both this field and the next are choosers, but only the calendar blocks, so the account must
    // be left out of the form.
    auto account = inputField(QStringLiteral("account"), QStringLiteral("account"));
    auto calendar = inputField(QStringLiteral("calendar"), QStringLiteral("calendar"));
    calendar.blocking = true;
    calendar.hint = QStringLiteral("Pick the calendar to write to");
    // Differs from the hidden chooser only in the case of its key. It has to stay visible, and
    // looking up "account" must not find it.
    auto otherCase = inputField(QStringLiteral("Account"), QStringLiteral("text"));
    auto subject = inputField(QStringLiteral("subject"), QStringLiteral("text"), text(QStringLiteral("Plan")));
    subject.required = true;
    subject.isDefault = true;
    subject.hint = QStringLiteral("Not shown: the field does not block");
    auto body = inputField(QStringLiteral("body"), QStringLiteral("multiline"));
    // A citation count above zero is what gives the row its "From your conversations" caption.
    body.cited = 2;

    ActionFieldsView form(model, {account, calendar, otherCase, subject, body});
    QStringList keys;
    for (const ActionInputField& field : form.visibleFields())
        keys << field.key;
    EXPECT_EQ(keys, (QStringList{"calendar", "Account", "subject", "body"}));
    EXPECT_EQ(form.objectName(), QStringLiteral("action-input-form"));
    EXPECT_EQ(form.row(QStringLiteral("account")), nullptr);
    EXPECT_NE(form.findChild<QComboBox*>(QStringLiteral("field-picker-calendar")), nullptr);

    EXPECT_EQ(labelOf(form, QStringLiteral("subject")), QStringLiteral("Subject *"));
    EXPECT_EQ(labelOf(form, QStringLiteral("body")), QStringLiteral("Body"));
    EXPECT_EQ(captionsOf(form, QStringLiteral("calendar")),
              QStringList{QStringLiteral("hint=Pick the calendar to write to")});
    EXPECT_EQ(captionsOf(form, QStringLiteral("body")), QStringList{QStringLiteral("source=From your conversations")});

    // The error arrives after the form was built, so the row has to pick it up from changed(). It
    // is placed after the source caption, and the hint stays away because the field does not
    // block.
    model.report(QStringLiteral("subject"), QStringLiteral("Too long"));
    EXPECT_EQ(captionsOf(form, QStringLiteral("subject")),
              (QStringList{QStringLiteral("source=Suggested"), QStringLiteral("error=Too long")}));
    EXPECT_EQ(form.row(QStringLiteral("subject"))->objectName(), QStringLiteral("field-subject"));
}

TEST_F(ActionFieldsViewTest, TextFieldsWriteStringsAndClearingKeepsTheKeyAsNull)
{
    auto subject = inputField(QStringLiteral("subject"), QStringLiteral("text"), ActionJSON::number(4));
    auto zone = inputField(QStringLiteral("zone"), QStringLiteral("timezone"));
    auto body = inputField(QStringLiteral("body"), QStringLiteral("multiline"));
    ActionFieldsView form(model, {subject, zone, body});
    auto* line = form.findChild<QLineEdit*>(QStringLiteral("field-text-subject"));
    EXPECT_EQ(line->text(), QString()); // a number is no text
    EXPECT_EQ(line->placeholderText(), QStringLiteral("Subject"));

    typeInto(*line, QStringLiteral("Hi"));
    EXPECT_EQ(model.draft.at(QStringLiteral("subject")), text(QStringLiteral("Hi")));
    // Two presses remove the two typed letters. The field still has 4 as its own value, so the
    // draft must keep the key with null for the field to read as empty.
    pressKey(*line, Qt::Key_Backspace);
    pressKey(*line, Qt::Key_Backspace);
    ASSERT_TRUE(model.draft.contains(QStringLiteral("subject")));
    EXPECT_TRUE(model.draft.at(QStringLiteral("subject")).isNull());

    // Only zone names go uncorrected.
    EXPECT_TRUE(form.findChild<QLineEdit*>(QStringLiteral("field-text-zone"))->inputMethodHints() &
                Qt::ImhNoPredictiveText);
    EXPECT_FALSE(line->inputMethodHints() & Qt::ImhNoPredictiveText);

    auto* multiline = form.findChild<QPlainTextEdit*>(QStringLiteral("field-text-body"));
    const int threeLines = multiline->height();
    typeInto(*multiline, QStringLiteral("a\nb\nc\nd"));
    // Going from the empty editor to four lines adds the height of one line in whatever font is in
    // use, so no pixel sizes are needed. The text then has eight lines, but the height may exceed
    // the empty one by only 6 - 3 = 3 such steps.
    const int fourLines = multiline->height();
    typeInto(*multiline, QStringLiteral("\ne\nf\ng\nh"));
    EXPECT_EQ(model.draft.at(QStringLiteral("body")), text(QStringLiteral("a\nb\nc\nd\ne\nf\ng\nh")));
    EXPECT_GT(fourLines, threeLines);
    EXPECT_EQ(multiline->height() - threeLines, 3 * (fourLines - threeLines)); // stops at six lines
}

TEST_F(ActionFieldsViewTest, PickerListsSuggestionsAndChooseWritesNone)
{
    auto calendar = inputField(QStringLiteral("room"), QStringLiteral("choice"), text(QStringLiteral("work")));
    // The third member marks the suggested choice, which the picker shows as a suffix after the
    // label.
    calendar.choices = std::vector<ActionChoice>{{QStringLiteral("home"), QStringLiteral("Home"), false, {}},
                                                 {QStringLiteral("work"), QStringLiteral("Work"), true, {}}};
    ActionFieldsView form(model, {calendar});
    auto* picker = form.findChild<QComboBox*>(QStringLiteral("field-picker-room"));
    QStringList entries;
    for (int index = 0; index < picker->count(); ++index)
        entries << picker->itemText(index);
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Choose\u2026"), "Home", "Work (suggested)"}));
    EXPECT_EQ(picker->currentText(), QStringLiteral("Work (suggested)"));

    // Each press moves one entry up from Work. Home writes its id "home" and not its label, and
    // the next press reaches the Choose entry at index 0, which writes null.
    pressKey(*picker, Qt::Key_Up);
    EXPECT_EQ(model.draft.at(QStringLiteral("room")), text(QStringLiteral("home")));
    pressKey(*picker, Qt::Key_Up);
    EXPECT_TRUE(model.draft.at(QStringLiteral("room")).isNull());
    EXPECT_EQ(picker->currentIndex(), 0);
}

TEST_F(ActionFieldsViewTest, DateAndTimeReadsTheWallClockAndRewritesItWithoutSecondsOrZone)
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // The trailing Z is ignored: the clock digits are taken as local time, so the picker shows
    // 14:45 whatever zone the machine is in, with seconds and fraction dropped.
    auto start = inputField(QStringLiteral("start"), QStringLiteral("datetime"),
                            text(QStringLiteral("2026-03-05T14:45:33.120Z")));
    auto unset = inputField(QStringLiteral("end"), QStringLiteral("datetime"), text(QStringLiteral("soon")));
    ActionFieldsView form(model, {start, unset});

    auto* picker = form.findChild<QDateTimeEdit*>(QStringLiteral("field-datetime-start"));
    ASSERT_FALSE(picker->isHidden());
    // Converting to the system zone first makes the comparison hold for whichever time zone the
    // editor keeps its value in.
    EXPECT_EQ(picker->dateTime().toTimeZone(zone).date(), QDate(2026, 3, 5));
    EXPECT_EQ(picker->dateTime().toTimeZone(zone).time(), QTime(14, 45));
    EXPECT_TRUE(form.findChild<QPushButton*>(QStringLiteral("field-set-start"))->isHidden());
    // One hour after 14:45 is written back as 15:45 with zero seconds and no zone, although the
    // original text had both.
    picker->setDateTime(picker->dateTime().addSecs(3600));
    EXPECT_EQ(model.draft.at(QStringLiteral("start")), text(QStringLiteral("2026-03-05T15:45:00")));

    // What cannot be read stays until the user chooses; choosing gives an hour from now.
    EXPECT_TRUE(form.findChild<QDateTimeEdit*>(QStringLiteral("field-datetime-end"))->isHidden());
    EXPECT_FALSE(model.draft.contains(QStringLiteral("end")));
    // Two readings, one before the click and one after, bracket the chosen time. Seconds are
    // dropped on writing: with an hour from now at 10:20:42, the text says 10:20:00, which lies 42
    // seconds before the first reading and under a minute before the second.
    const QDateTime before = QDateTime::currentDateTime().addSecs(3600);
    form.findChild<QPushButton*>(QStringLiteral("field-set-end"))->click();
    const QDateTime after = QDateTime::currentDateTime().addSecs(3600);
    const QString written = *model.draft.at(QStringLiteral("end")).stringValue();
    EXPECT_TRUE(written.endsWith(QStringLiteral(":00")));
    const QDateTime chosen = QDateTime::fromString(written, Qt::ISODate);
    EXPECT_GE(chosen.secsTo(before), 0);
    EXPECT_LT(chosen.secsTo(after), 60);
    EXPECT_FALSE(form.findChild<QDateTimeEdit*>(QStringLiteral("field-datetime-end"))->isHidden());
}

TEST_F(ActionFieldsViewTest, DateAndTimeShowsTheHourAsTheLocaleWritesIt)
{
    // A default-constructed QLocale holds the current default. It is put back at the end because
    // the default belongs to the whole process.
    const QLocale before;
    // Each row also names the hour in the other style, so that a text showing the wrong clock
    // fails even if the right digits appear somewhere in it.
    const struct {
        const char* locale;
        QString shown;
        QString notShown;
    } rows[] = {
        {"en_US", QStringLiteral("2:45"), QStringLiteral("14:45")},
        {"de_DE", QStringLiteral("14:45"), QStringLiteral("2:45 ")},
    };
    for (const auto& row : rows) {
        // Has to come before the form is built, since a widget takes up the default locale when it
        // is created.
        QLocale::setDefault(QLocale(QString::fromLatin1(row.locale)));
        ActionFieldsView form(model, {inputField(QStringLiteral("start"), QStringLiteral("datetime"),
                                                 text(QStringLiteral("2026-03-05T14:45")))});
        const QString shown = form.findChild<QDateTimeEdit*>(QStringLiteral("field-datetime-start"))->text();
        EXPECT_TRUE(shown.contains(row.shown)) << row.locale << ": " << qPrintable(shown);
        EXPECT_FALSE(shown.contains(row.notShown)) << row.locale << ": " << qPrintable(shown);
    }
    QLocale::setDefault(before);
}

TEST_F(ActionFieldsViewTest, DurationStepsByFiveWithinADay)
{
    // Three awkward values: 7.9 is cut to 7 and not rounded, 1e300 fits no integer, and a text is
    // no number and shows as 30 minutes. Showing them must not write anything to the model.
    auto length = inputField(QStringLiteral("length"), QStringLiteral("duration"), ActionJSON::number(7.9));
    auto huge = inputField(QStringLiteral("huge"), QStringLiteral("duration"), ActionJSON::number(1e300));
    auto word = inputField(QStringLiteral("word"), QStringLiteral("duration"), text(QStringLiteral("long")));
    ActionFieldsView form(model, {length, huge, word});
    const auto title = [&form](const QString& key) {
        return form.findChild<QLabel*>(QStringLiteral("field-duration-") + key)->text();
    };
    EXPECT_EQ(title(QStringLiteral("length")), QStringLiteral("7 minutes"));
    EXPECT_EQ(title(QStringLiteral("word")), QStringLiteral("30 minutes"));
    EXPECT_EQ(model.writes, 0);

    auto* lengthRow = form.row(QStringLiteral("length"));
    // The step is added to the length shown and does not snap to a multiple of five: 7 + 5 = 12.
    lengthRow->findChild<QToolButton*>(QStringLiteral("field-duration-longer"))->click();
    EXPECT_EQ(model.draft.at(QStringLiteral("length")), ActionJSON::number(12));
    EXPECT_EQ(title(QStringLiteral("length")), QStringLiteral("12 minutes"));
    // The first press gives 12 - 5 = 7. The second would give 2, which is raised to the minimum of
    // 5, and there the button is switched off.
    lengthRow->findChild<QToolButton*>(QStringLiteral("field-duration-shorter"))->click();
    lengthRow->findChild<QToolButton*>(QStringLiteral("field-duration-shorter"))->click();
    EXPECT_EQ(model.draft.at(QStringLiteral("length")), ActionJSON::number(5));
    EXPECT_FALSE(lengthRow->findChild<QToolButton*>(QStringLiteral("field-duration-shorter"))->isEnabled());

    // A length past any integer still shows, and stepping brings it back to a day.
    auto* hugeRow = form.row(QStringLiteral("huge"));
    EXPECT_FALSE(hugeRow->findChild<QToolButton*>(QStringLiteral("field-duration-longer"))->isEnabled());
    // Taking five from the huge value would still be far past a day, so the result is held to 1440
    // minutes.
    hugeRow->findChild<QToolButton*>(QStringLiteral("field-duration-shorter"))->click();
    EXPECT_EQ(model.draft.at(QStringLiteral("huge")), ActionJSON::number(1440));
}

TEST_F(ActionFieldsViewTest, ContactListAddsOncePerAddressAndRefusesWhatIsNoAddress)
{
    // The list starts with one address twice, differing only in case. Both are shown as they came,
    // because duplicates are looked for when a contact is added and not when a list is shown.
    auto to = inputField(QStringLiteral("to"), QStringLiteral("contact_list"),
                         contactList({{"Ana", "ana@example.com"}, {"", "Bo@Example.com"}, {"", "bo@example.com"}}));
    ActionFieldsView form(model, {to});
    ActionFieldRow* row = form.row(QStringLiteral("to"));
    // Looks the contact widgets up again on each call, so no pointer is kept across an edit of the
    // list.
    const auto shown = [row] {
        QStringList lines;
        for (QWidget* line : row->findChildren<QWidget*>(QStringLiteral("action-contact")))
            lines << line->findChild<QLabel*>()->text();
        return lines;
    };
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("Ana \u00b7 ana@example.com"), "Bo@Example.com", "bo@example.com"}));
    auto* input = row->findChild<QLineEdit*>(QStringLiteral("field-contact-input-to"));
    auto* refusal = row->findChild<QLabel*>(QStringLiteral("field-contact-error-to"));

    // Blank input is neither an address nor a mistake, so Return writes nothing and shows no
    // message.
    typeInto(*input, QStringLiteral("  \t"));
    pressKey(*input, Qt::Key_Return);
    EXPECT_EQ(model.writes, 0);
    EXPECT_TRUE(refusal->isHidden());

    // The domain has no dot, so the address is refused. The typed text stays in the input for the
    // user to correct, and the model is not written.
    row->setPendingContact(QStringLiteral("Cy <cy@example>"));
    row->findChild<QPushButton*>(QStringLiteral("field-contact-add-to"))->click();
    EXPECT_EQ(row->contactError(), QStringLiteral("Enter a full email address."));
    EXPECT_FALSE(refusal->isHidden());
    EXPECT_EQ(input->text(), QStringLiteral("Cy <cy@example>"));
    EXPECT_EQ(model.writes, 0);

    input->clear();
    // The blanks around the entry are trimmed and the name is split from the address in angle
    // brackets. The contact goes to the end of the list, and success clears both the input and the
    // earlier refusal.
    typeInto(*input, QStringLiteral(" Cy Dee <cy@example.com> "));
    pressKey(*input, Qt::Key_Return);
    EXPECT_EQ(model.draft.at(QStringLiteral("to")),
              contactList({{"Ana", "ana@example.com"}, {"", "Bo@Example.com"}, {"", "bo@example.com"},
                           {"Cy Dee", "cy@example.com"}}));
    EXPECT_EQ(input->text(), QString());
    EXPECT_EQ(row->contactError(), std::nullopt);
    EXPECT_TRUE(refusal->isHidden());

    // Addresses are compared without regard to case, so this one counts as Ana's and the list
    // keeps its four entries. The input is cleared all the same, as if the contact had been added.
    row->setPendingContact(QStringLiteral("ANA@example.com"));
    row->commitPendingContact();
    EXPECT_EQ(model.writes, 2); // written back unchanged
    EXPECT_EQ(shown().size(), 4);
    EXPECT_EQ(row->pendingContact(), QString());

    // Index 1 is the entry with capitals. Removing it has to leave the lower-case twin, so removal
    // must not go by the caseless comparison that adding uses.
    auto* removeBo = row->findChildren<QWidget*>(QStringLiteral("action-contact"))[1]->findChild<QToolButton*>();
    EXPECT_EQ(removeBo->accessibleName(), QStringLiteral("Remove Bo@Example.com"));
    removeBo->click();
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("Ana \u00b7 ana@example.com"), "bo@example.com",
                                    QStringLiteral("Cy Dee \u00b7 cy@example.com")}));
}

TEST_F(ActionFieldsViewTest, RowsKeepTypedContactsWhenTheFieldsAreShownAgain)
{
    auto to = inputField(QStringLiteral("to"), QStringLiteral("contact_list"));
    ActionFieldsView form(model, {to});
    ActionFieldRow* row = form.row(QStringLiteral("to"));
    // Half-typed text lives in the row and not in the model, so it would be lost with the row. A
    // field that keeps its key must therefore get the same row object back, even when its label
    // changes and another field is put before it.
    row->setPendingContact(QStringLiteral("half typed"));
    to.label = QStringLiteral("Recipients");
    form.setFields({inputField(QStringLiteral("subject"), QStringLiteral("text")), to});
    EXPECT_EQ(form.row(QStringLiteral("to")), row);
    EXPECT_EQ(labelOf(form, QStringLiteral("to")), QStringLiteral("Recipients"));
    EXPECT_EQ(row->findChild<QLineEdit*>(QStringLiteral("field-contact-input-to"))->text(), QStringLiteral("half typed"));
}

// A control that goes away under the keyboard, or an editor made again for another control,
// leaves the focus in its row: passed on down the form, a key meant for the row could press the
// final control.
TEST_F(ActionFieldsViewTest, TheKeyboardStaysInTheRowWhoseControlGoesAway)
{
    struct Case {
        const char* name;
        ActionInputField field;
        const char* pressed;
        const char* focused;
    };
    // In each case the press takes its own control away: the button gives way to the date editor,
    // 1435 + 5 = 1440 switches the longer step off, and the remove button goes with its contact.
    const std::vector<Case> cases = {
        {"the button that sets the first date", inputField(QStringLiteral("when"), QStringLiteral("datetime")),
         "field-set-when", "field-datetime-when"},
        {"the step that reaches a day",
         inputField(QStringLiteral("length"), QStringLiteral("duration"), ActionJSON::number(1435)),
         "field-duration-longer", "field-duration-shorter"},
        {"a contact's remove button",
         inputField(QStringLiteral("to"), QStringLiteral("contact_list"), contactList({{"", "ana@example.com"}})),
         "action-contact-remove", "field-contact-input-to"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second field gives the focus somewhere wrong to go if the row lets go of it.
        ActionFieldsView form(model, {c.field, inputField(QStringLiteral("next"), QStringLiteral("text"))});
        ASSERT_TRUE(showActive(form));
        auto* pressed = form.findChild<QWidget*>(QString::fromLatin1(c.pressed));
        pressed->setFocus();
        ASSERT_TRUE(test::waitUntil([&] { return pressed->hasFocus(); }));
        // Sent to the window and not to the control, so that the key reaches whichever widget
        // holds the focus, as a real press would.
        QTest::keyClick(form.windowHandle(), Qt::Key_Space);
        // A draft entry shows that the press took effect, so the focus check below cannot pass on
        // a key that did nothing.
        EXPECT_TRUE(model.draft.contains(c.field.key));
        EXPECT_EQ(QApplication::focusWidget(), form.findChild<QWidget*>(QString::fromLatin1(c.focused)));
    }

    auto subject = inputField(QStringLiteral("subject"), QStringLiteral("text"));
    ActionFieldsView form(model, {subject});
    ASSERT_TRUE(showActive(form));
    form.findChild<QLineEdit*>(QStringLiteral("field-text-subject"))->setFocus();
    // The key stays the same while the control changes, so the editor is replaced while it holds
    // the focus, and the new one has to take the focus over.
    subject.control = QStringLiteral("multiline");
    form.setFields({subject});
    EXPECT_EQ(QApplication::focusWidget(),
              form.findChild<QPlainTextEdit*>(QStringLiteral("field-text-subject")));
}

// The backend may keep a value other than the one typed (trimmed, say): the editor shows it with
// the caret where the user left it.
TEST_F(ActionFieldsViewTest, AValueTheBackendChangedKeepsTheCaret)
{
    for (const char* control : {"text", "multiline"}) {
        SCOPED_TRACE(control);
        // The model is shared by both passes. A draft left from the first would hide the field's
        // own value in the second.
        model.draft.clear();
        auto title = inputField(QStringLiteral("title"), QString::fromLatin1(control), text(QStringLiteral("ab")));
        ActionFieldsView form(model, {title});
        ASSERT_TRUE(showActive(form));
        QWidget* editor = form.findChild<QWidget*>(QStringLiteral("field-text-title"));
        editor->setFocus();
        ASSERT_TRUE(test::waitUntil([&] { return editor->hasFocus(); }));
        pressKey(*editor, Qt::Key_End);
        typeInto(*editor, QStringLiteral("cd  "));
        // The text is now "abcd" and two blanks with the caret at 6, so three steps to the left
        // put it at 3, between c and d.
        for (int step = 0; step < 3; ++step)
            pressKey(*editor, Qt::Key_Left);
        // Both kinds of editor answer this query, which spares a cast. In the multi-line editor
        // the position counts from the start of the line, which makes no difference for a single
        // line.
        const auto caret = [editor] { return editor->inputMethodQuery(Qt::ImCursorPosition).toInt(); };
        ASSERT_EQ(caret(), 3);

        // With the draft gone the field's own value counts again, now without the trailing blanks.
        // The same editor has to take the shorter text over, and position 3 still lies within it.
        model.draft.clear();
        title.value = text(QStringLiteral("abcd"));
        form.setFields({title});
        EXPECT_EQ(form.findChild<QWidget*>(QStringLiteral("field-text-title")), editor);
        EXPECT_EQ(editor->inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("abcd"));
        EXPECT_EQ(caret(), 3);
    }
}

TEST(ActionFieldTextTest, DurationsReadAsHoursAndMinutes)
{
    // A part that is zero is left out, so 60 is "1 hour" and 125 is 2 x 60 + 5, "2 hours 5
    // minutes". Zero itself still names minutes, one is singular, a whole day stays in hours, and
    // a negative length keeps its sign.
    const std::pair<std::int64_t, const char*> cases[] = {
        {30, "30 minutes"}, {60, "1 hour"},    {61, "1 hour 1 minute"}, {90, "1 hour 30 minutes"},
        {120, "2 hours"},   {1440, "24 hours"}, {0, "0 minutes"},        {1, "1 minute"},
        {-5, "-5 minutes"}, {125, "2 hours 5 minutes"},
    };
    for (const auto& [minutes, expected] : cases)
        EXPECT_EQ(durationText(minutes), QString::fromUtf8(expected)) << minutes;
}

TEST(ActionFieldTextTest, LocalDateTimesReadTheWallClockInTheZone)
{
    // Berlin is two hours ahead of UTC in July and one hour in January, so a fixed offset could
    // not satisfy the cases from both seasons.
    const QTimeZone berlin("Europe/Berlin");
    const auto utc = [](const char* text) {
        return timestamp::parseInternetDateTime(QString::fromUtf8(text), false);
    };
    // Only the digits up to the minute count, read in the given zone. In the second case the
    // +05:00 is ignored: 09:30 in Berlin is 07:30 UTC. Seconds may be left out, but a colon with
    // nothing after it is refused, and so are a bare date, a day that does not exist and an empty
    // text.
    const std::pair<const char*, std::optional<Timestamp>> cases[] = {
        {"2026-07-01T09:30:45", utc("2026-07-01T07:30:00Z")},
        {"2026-07-01T09:30:45.5+05:00", utc("2026-07-01T07:30:00Z")},
        {"2026-01-01T09:30", utc("2026-01-01T08:30:00Z")},
        {"2026-01-01T09:30:", std::nullopt},
        {"2026-01-01", std::nullopt},
        {"2026-02-30T09:30:00", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [textValue, expected] : cases)
        EXPECT_EQ(parseLocalDateTime(QString::fromUtf8(textValue), berlin), expected) << textValue;

    // The seconds are cut and not rounded: 07:30:59 UTC becomes 09:30:00 in Berlin, not 09:31.
    EXPECT_EQ(formatLocalDateTime(*utc("2026-07-01T07:30:59Z"), berlin), QStringLiteral("2026-07-01T09:30:00"));
    const QTimeZone zoneUtc("UTC");
    // A year below 1000 must keep its leading zero through reading and writing. UTC is used
    // because other zones carry odd local offsets for such early years.
    EXPECT_EQ(formatLocalDateTime(*parseLocalDateTime(QStringLiteral("0999-12-31T23:00"), zoneUtc), zoneUtc),
              QStringLiteral("0999-12-31T23:00:00"));
}

TEST_F(ActionFieldsViewTest, FormDrawsInLightAndDark)
{
    auto to = inputField(QStringLiteral("to"), QStringLiteral("contact_list"),
                         contactList({{"Ana Lima", "ana@example.com"}, {"", "bo@example.com"}}));
    to.required = true;
    auto subject = inputField(QStringLiteral("subject"), QStringLiteral("text"), text(QStringLiteral("Quarterly plan")));
    subject.isDefault = true;
    auto start = inputField(QStringLiteral("start"), QStringLiteral("datetime"), text(QStringLiteral("2026-12-18T15:00")));
    auto length = inputField(QStringLiteral("length"), QStringLiteral("duration"), ActionJSON::number(45));
    auto calendar = inputField(QStringLiteral("calendar"), QStringLiteral("calendar"));
    calendar.blocking = true;
    calendar.hint = QStringLiteral("Choose where the event goes");
    calendar.choices = std::vector<ActionChoice>{{QStringLiteral("work"), QStringLiteral("Work"), true, {}}};
    auto body = inputField(QStringLiteral("body"), QStringLiteral("multiline"), text(QStringLiteral("Hello all,")));
    // Put in place before the form exists, so the row has to show an error it finds when it is
    // built, with no changed() to announce it.
    model.errors.insert(QStringLiteral("body"), QStringLiteral("The body is too long."));

    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        QWidget page;
        page.setAutoFillBackground(true);
        page.resize(560, 560);
        auto* layout = new QVBoxLayout(&page);
        // The page owns the form as its parent, so each pass destroys its form together with the
        // page, while the model lives on for the next one.
        layout->addWidget(new ActionFieldsView(model, {to, subject, start, length, calendar, body}, &page));
        page.show();
        const QImage image =
            test::takeScreenshot(page, dark ? QStringLiteral("action-input-form-dark") : QStringLiteral("action-input-form-light"));
        // The only thing checked here is that something was drawn; how the form looks is left to
        // whoever views the two images.
        EXPECT_FALSE(test::isBlank(image));
    }
}

} // namespace
