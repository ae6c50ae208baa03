/*
 * Drives the capture widgets: the type menu, the inputs form, the memory capture bar and the
 * missing-inputs sheet. The widgets do not change a selection themselves; they pass each edit as a
 * function to an update callback. CaptureOwner stands at the other end: it applies the edit,
 * counts it and, through show, hands the new selection back to the widget. Tests can therefore
 * check both the owner's data and what the widget displays after the round trip. Rows and buttons
 * are found by object name, so renaming one in a widget breaks the lookups here. The last two
 * tests render the widgets under the shared Appearance override and have to reset it.
 */
#include "app/MemoryTypeContextPack.h"
#include "recording/CaptureTypeControls.h"
#include "recording/SummaryProvenance.h"
#include "recording/views/CaptureInputsForm.h"
#include "recording/views/CaptureMissingInputsSheet.h"
#include "recording/views/CaptureTypeMenu.h"
#include "recording/views/MemoryCaptureBar.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace keldra::test {
namespace {

// Sets the members directly, so a row can hold a type without a pack, such as "made-up", or a
// value with spaces around it.
CaptureSelection captureAs(const char* type, std::map<QString, CaptureInputValue> inputs = {})
{
    CaptureSelection selection;
    selection.captureType = QString::fromLatin1(type);
    selection.captureInputs = std::move(inputs);
    return selection;
}

CaptureInputValue captureText(const char* value)
{
    return CaptureInputValue::text(QString::fromUtf8(value));
}

CaptureInputValue capturePerson(const char* name, std::optional<const char*> email = std::nullopt)
{
    // Latin-1 is enough for the e-mail because the addresses passed here are plain ASCII; names go
    // through UTF-8.
    return CaptureInputValue::person(
        {QString::fromUtf8(name), email ? std::optional(QString::fromLatin1(*email)) : std::nullopt});
}

// The owner of a form: it applies each edit to its selection and hands the result back.
struct CaptureOwner {
    CaptureSelection selection;
    // Optional. A test sets it once the widget exists, because the function captures that widget.
    std::function<void(const CaptureSelection&)> show;
    // Counts the edits received, so that a test can tell one report from two.
    int updates = 0;

    // The callback captures this, so the owner must stay where it is and outlive the widget. The
    // tests declare the owner first, which destroys it last.
    CaptureSelectionUpdate update()
    {
        return [this](const CaptureSelectionEdit& edit) {
            ++updates;
            // The edit is applied before show runs, so the widget is handed the changed selection.
            // All of this happens while the widget is still reporting the edit.
            edit(selection);
            if (show)
                show(selection);
        };
    }
};

// The keys of the form's rows, in order; the widget is a form or holds one.
QStringList rowKeys(const QWidget& widget)
{
    const auto* form = qobject_cast<const CaptureInputsForm*>(&widget);
    if (!form)
        form = widget.findChild<CaptureInputsForm*>();
    QStringList keys;
    // The widgets named capture-input-suggestions and capture-input-choices share the prefix.
    // Looking at direct children alone keeps them out of the keys.
    for (const QWidget* row : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // The prefix is 14 characters long, so "capture-input-company" gives "company".
        if (row->objectName().startsWith(u"capture-input-"))
            keys.append(row->objectName().mid(14));
    }
    return keys;
}

// Searches at any depth, so it works on a form and on a sheet that holds one. Gives null when the
// key has no row or the row has no line edit.
QLineEdit* field(const QWidget& form, const char* key)
{
    auto* row = form.findChild<QWidget*>(QStringLiteral("capture-input-") + QString::fromLatin1(key));
    return row ? row->findChild<QLineEdit*>() : nullptr;
}

void typeInto(QLineEdit& edit, const char* typed)
{
    edit.setText(QString::fromUtf8(typed));
    // setText does not emit textEdited, which Qt keeps for changes made by the user, so the signal
    // is sent by hand. The whole text arrives as a single edit, unlike real key presses.
    emit edit.textEdited(edit.text());
}

TEST(CaptureTypeControlsTest, MenuShowsTheCurrentTypeAndOffersTheCapturePacks)
{
    struct Case {
        const char* captureType;
        const char* label;
    };
    // A type that is not known, like made-up, is shown as Meeting.
    const Case cases[] = {{"1-1-notes", "1:1"}, {"made-up", "Meeting"}, {"meeting-notes", "Meeting"}, {"standup", "Stand-up"}};
    for (const Case& c : cases) {
        const CaptureTypeMenu menu(captureAs(c.captureType), nullptr, QStringLiteral("mac-recording-type"));
        EXPECT_EQ(menu.accessibleName(), QStringLiteral("Recording type, ") + QString::fromLatin1(c.label));
    }
    // A text note is not among the entries the menu offers, as the list below shows, yet it still
    // needs a label and a symbol.
    EXPECT_EQ(capture_controls::typeLabel(MemoryType::textNote), QStringLiteral("Text note"));
    EXPECT_EQ(capture_controls::typeSymbol(MemoryType::textNote), QStringLiteral("note.text"));

    std::vector<MemoryType> picks;
    CaptureTypeMenu menu(captureAs("1-1-notes"), [&](MemoryType type) { picks.push_back(type); },
                         QStringLiteral("mac-recording-type"));
    QStringList entries;
    for (const QAction* entry : menu.menu()->actions())
        entries.append(entry->text());
    EXPECT_EQ(entries.join(u','), QStringLiteral("Meeting,1:1,Stand-up,User interview,Job interview"));
    // Entry 1 is 1:1, the type already selected; entry 2 is Stand-up.
    menu.menu()->actions().at(1)->trigger();
    menu.menu()->actions().at(2)->trigger();
    EXPECT_EQ(picks, (std::vector<MemoryType>{MemoryType::oneOnOne, MemoryType::standup}))
        << "the current type's entry reports too";
}

TEST(CaptureTypeControlsTest, FormShowsThePackInputsWithTheirEditors)
{
    struct Case {
        CaptureSelection selection;
        std::optional<std::set<QString>> only;
        const char* keys;
    };
    // Without a filter the form shows each input of the pack, in the pack's order; a set limits
    // the rows to its keys. A type without a pack shows no row, even for a counterpart that is
    // stored.
    const Case cases[] = {
        {captureAs("job-interview"), std::nullopt, "side,company,role,counterpart"},
        {captureAs("job-interview"), std::set<QString>{QStringLiteral("counterpart"), QStringLiteral("company")},
         "company,counterpart"},
        {captureAs("made-up", {{QStringLiteral("counterpart"), capturePerson("Ana")}}), std::nullopt, ""},
        {captureAs("meeting-notes"), std::nullopt, ""},
    };
    for (const Case& c : cases) {
        // Nothing is edited here, so a null update callback will do.
        const CaptureInputsForm form(c.selection, {}, c.only, nullptr);
        EXPECT_EQ(rowKeys(form).join(u',').toStdString(), c.keys);
    }

    const CaptureInputsForm interview(captureAs("user-interview", {{QStringLiteral("company"), captureText("  Acme  ")}}), {},
                                      std::nullopt, nullptr);
    EXPECT_EQ(field(interview, "interviewee")->placeholderText(), QStringLiteral("Name"));
    // The same key can differ between packs: company is optional here and carries the suffix,
    // while in job-interview it is required and reads just "Company".
    EXPECT_EQ(field(interview, "company")->placeholderText(), QStringLiteral("Company or role (optional)"));
    EXPECT_EQ(field(interview, "company")->text(), QStringLiteral("Acme")) << "shown trimmed";
    const CaptureInputsForm job(captureAs("job-interview"), {}, std::nullopt, nullptr);
    EXPECT_EQ(field(job, "company")->placeholderText(), QStringLiteral("Company"));
    EXPECT_EQ(field(job, "counterpart")->placeholderText(), QStringLiteral("Name (optional)"));
}

// Blank text removes the input; a typed name keeps the stored e-mail only while it is exactly the
// stored person's name.
TEST(CaptureTypeControlsTest, EditsGoToTheOwnerAsMutations)
{
    const std::map<QString, CaptureInputValue> ana{{QStringLiteral("counterpart"), capturePerson("Ana", "ana@example.com")}};
    struct Case {
        const char* key;
        const char* typed;
        std::optional<CaptureInputValue> stored;
    };
    // The name comparison is exact, including case: "Ana" keeps the e-mail, while "Ana B" and
    // "ana" lose it. Text that is not blank is stored with its spaces, as in "  Acme ".
    const Case cases[] = {
        {"counterpart", "Ana", capturePerson("Ana", "ana@example.com")},
        {"counterpart", "Ana B", capturePerson("Ana B")},
        {"counterpart", "ana", capturePerson("ana")},
        {"counterpart", "   ", std::nullopt},
        {"company", "  Acme ", captureText("  Acme ")},
        {"company", " \t ", std::nullopt},
    };
    for (const Case& c : cases) {
        // Each row starts afresh with Ana and an old company, so that a blank entry has something
        // to remove.
        CaptureOwner owner{captureAs("job-interview", ana)};
        owner.selection.captureInputs.emplace(QStringLiteral("company"), captureText("Old"));
        CaptureInputsForm form(owner.selection, {}, std::nullopt, owner.update());
        owner.show = [&](const CaptureSelection& selection) { form.setSelection(selection); };
        typeInto(*field(form, c.key), c.typed);
        // The owner answers the edit by calling setSelection. That must not report an edit of its
        // own, or the form and its owner would keep calling each other.
        EXPECT_EQ(owner.updates, 1);
        const auto& inputs = owner.selection.captureInputs;
        const auto found = inputs.find(QString::fromLatin1(c.key));
        // A missing key becomes nullopt, so one comparison covers both removal and a stored value.
        const std::optional<CaptureInputValue> stored =
            found == inputs.end() ? std::nullopt : std::optional(found->second);
        EXPECT_EQ(stored, c.stored) << c.key << " '" << c.typed << "'";
        if (!c.stored) {
            // The field held the typed blanks until the form was given the selection again.
            EXPECT_EQ(field(form, c.key)->text(), QString()) << "a removed input shows empty";
        }
    }
    const CaptureSelection bob = captureAs("1-1-notes", {{QStringLiteral("counterpart"), capturePerson("Bob", "b@x.io")}});
    CaptureSelection renamed = bob;
    // nameEdit returns the edit as a function, applied here without a widget. The first rename
    // stores Bobby without an e-mail, so the second finds nothing to keep, although the name is
    // Bob again.
    capture_controls::nameEdit(QStringLiteral("counterpart"), QStringLiteral("Bobby"))(renamed);
    capture_controls::nameEdit(QStringLiteral("counterpart"), QStringLiteral("Bob"))(renamed);
    EXPECT_EQ(renamed.captureInputs.at(QStringLiteral("counterpart")), capturePerson("Bob")) << "the e-mail is gone for good";
}

TEST(CaptureTypeControlsTest, SuggestedPeopleAndChoicesAreOffered)
{
    const std::vector<CapturePerson> invitees{{QStringLiteral("Ana"), QStringLiteral("ana@example.com")},
                                              {QStringLiteral("Bo"), std::nullopt}};
    CaptureOwner owner{captureAs("job-interview")};
    CaptureInputsForm form(owner.selection, invitees, std::nullopt, owner.update());
    owner.show = [&](const CaptureSelection& selection) { form.setSelection(selection); };
    auto* suggestions = form.findChild<QToolButton*>(QStringLiteral("capture-input-suggestions"));
    ASSERT_NE(suggestions, nullptr);
    EXPECT_EQ(suggestions->accessibleName(), QStringLiteral("Choose interviewer or candidate from the invitees"));
    QStringList titles;
    for (const QAction* entry : suggestions->menu()->actions())
        titles.append(entry->text());
    // A title joins name and e-mail with a middle dot, or is the bare name when there is no
    // e-mail.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Ana · ana@example.com"), QStringLiteral("Bo")}));
    // Picking an invitee stores the whole person, e-mail included, where typing a new name would
    // store the name alone.
    suggestions->menu()->actions().at(0)->trigger();
    EXPECT_EQ(owner.selection.captureInputs.at(QStringLiteral("counterpart")), capturePerson("Ana", "ana@example.com"));
    EXPECT_EQ(field(form, "counterpart")->text(), QStringLiteral("Ana"));

    // Gives the object name of the checked segment, which is the option's id, or an empty string
    // when none is checked. The lookup is repeated on each call, so it does not rely on the form
    // keeping the same buttons.
    const auto checked = [&] {
        const auto* segments = form.findChild<QWidget*>(QStringLiteral("capture-input-choices"));
        for (const QAbstractButton* segment : segments->findChildren<QAbstractButton*>()) {
            if (segment->isChecked())
                return segment->objectName();
        }
        return QString();
    };
    EXPECT_EQ(checked(), QStringLiteral("candidate")) << "the default option";
    form.findChild<QAbstractButton*>(QStringLiteral("interviewer"))->click();
    EXPECT_EQ(owner.selection.captureInputs.at(QStringLiteral("side")), captureText("interviewer"));
    EXPECT_EQ(checked(), QStringLiteral("interviewer"));
    // A screen reader toggles a segment rather than clicking it.
    QAccessibleInterface* candidate =
        QAccessible::queryAccessibleInterface(form.findChild<QAbstractButton*>(QStringLiteral("candidate")));
    ASSERT_TRUE(candidate && candidate->actionInterface());
    // The toggle action changes the checked state and emits toggled but not clicked, so a form
    // that listened to clicked alone would miss this choice.
    candidate->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(owner.selection.captureInputs.at(QStringLiteral("side")), captureText("candidate"));
    EXPECT_EQ(checked(), QStringLiteral("candidate"));

    // The 1:1 form does have a counterpart input, but with no invitees to offer it gets no
    // suggestions button.
    const CaptureInputsForm bare(captureAs("1-1-notes"), {}, std::nullopt, nullptr);
    EXPECT_EQ(bare.findChild<QToolButton*>(QStringLiteral("capture-input-suggestions")), nullptr);
}

TEST(CaptureTypeControlsTest, BarOffersToRegenerateAStaleSummary)
{
    const CaptureSelection oneOnOne = captureAs("1-1-notes");
    struct Case {
        std::optional<SummaryStaleness> staleness;
        std::optional<QString> regenerateError;
        const char* offer;
        bool showsError;
    };
    // A regeneration error is shown only beside an offer to regenerate: the first row has an error
    // but no staleness, so both stay hidden. A changed type names the old type and the current
    // one.
    const Case cases[] = {
        {std::nullopt, QStringLiteral("Failed"), "", false},
        {SummaryStaleness::inputs(), std::nullopt, "Written before these details changed · Regenerate", false},
        {SummaryStaleness::type(QStringLiteral("Meeting")), QStringLiteral("Failed"),
         "Written as Meeting · Regenerate as 1:1", true},
    };
    for (const Case& c : cases) {
        int regenerations = 0;
        // The third value is the save error and the fourth the regeneration error; swapping them
        // would still compile.
        MemoryCaptureBar bar({oneOnOne, c.staleness, std::nullopt, c.regenerateError}, nullptr, [&] { ++regenerations; },
                             nullptr);
        auto* offer = bar.findChild<QPushButton*>(QStringLiteral("summary-out-of-date"));
        // The bar is not shown in this test, so isVisible would be false for its children in any
        // case. isHidden reports whether the button itself was hidden.
        EXPECT_EQ(offer->isHidden(), !c.staleness);
        EXPECT_EQ(offer->text().toStdString(), c.offer);
        EXPECT_EQ(!bar.findChild<QLabel*>(QStringLiteral("summary-regenerate-error"))->isHidden(), c.showsError);
        // click() works on a hidden button too, so the first row also counts one regeneration.
        offer->click();
        EXPECT_EQ(regenerations, 1);
    }

    CaptureOwner owner{captureAs("1-1-notes", {{QStringLiteral("counterpart"), capturePerson("Ana")}})};
    MemoryCaptureBar bar({owner.selection, std::nullopt, QStringLiteral("Couldn't save."), std::nullopt},
                         owner.update(), nullptr, new QLabel(QStringLiteral("beside")));
    EXPECT_EQ(bar.findChild<QLabel*>(QStringLiteral("memory-capture-save-error"))->text(),
              QStringLiteral("Couldn't save."));
    auto* menu = bar.findChild<CaptureTypeMenu*>(QStringLiteral("memory-capture-type"));
    // Entry 2 is Stand-up. The owner has no show function here, so the result is read from its
    // selection and not from the bar.
    menu->menu()->actions().at(2)->trigger();
    EXPECT_EQ(owner.selection, captureAs("standup")) << "switching type keeps only the new pack's inputs";
    EXPECT_EQ(bar.findChild<QToolButton*>(QStringLiteral("capture-input-suggestions")), nullptr);
}

// The sheet lists exactly the missing inputs, in the pack's order, titled by what is missing;
// "Write notes" waits for every required input, "Skip" never does, and both go on.
TEST(CaptureTypeControlsTest, MissingInputsSheetAsksForWhatIsMissing)
{
    const CaptureSelection job = captureAs("job-interview");
    const std::vector<ContextPackInput> missing = job.missingRequiredInputs();
    // Passing the inputs as role, company shows that the sheet follows the pack's order and not
    // that of its argument: the rows still read company,role.
    const std::vector<ContextPackInput> reversed(missing.rbegin(), missing.rend());
    const CaptureSelection oneOnOne = captureAs("1-1-notes");
    struct Case {
        CaptureSelection selection;
        std::vector<ContextPackInput> missing;
        const char* title;
        const char* rows;
    };
    // The 1:1 that lacks its counterpart is titled with a question. A job interview lacking a
    // single input, and a 1:1 lacking none, get the general title with the type's label.
    const Case cases[] = {
        {oneOnOne, oneOnOne.missingRequiredInputs(), "Who was this 1:1 with?", "counterpart"},
        {job, reversed, "A few details for your Job interview notes", "company,role"},
        {job, {missing.front()}, "A few details for your Job interview notes", "company"},
        {oneOnOne, {}, "A few details for your 1:1 notes", ""},
    };
    for (const Case& c : cases) {
        const CaptureMissingInputsSheet sheet(c.selection, c.missing, {}, nullptr, nullptr);
        EXPECT_EQ(sheet.findChild<QLabel*>(QStringLiteral("capture-missing-title"))->text().toStdString(), c.title);
        EXPECT_EQ(rowKeys(sheet).join(u',').toStdString(), c.rows);
    }

    CaptureOwner owner{job};
    int continues = 0;
    CaptureMissingInputsSheet sheet(owner.selection, owner.selection.missingRequiredInputs(), {}, owner.update(),
                                    [&] { ++continues; });
    // The missing inputs are worked out from the selection after the edit, which is how a filled
    // input drops off the list.
    owner.show = [&](const CaptureSelection& selection) {
        sheet.setValues(selection, selection.missingRequiredInputs());
    };
    auto* writeNotes = sheet.findChild<QPushButton*>(QStringLiteral("capture-missing-continue"));
    auto* skip = sheet.findChild<QPushButton*>(QStringLiteral("capture-missing-skip"));
    EXPECT_FALSE(writeNotes->isEnabled());
    skip->click();
    EXPECT_EQ(continues, 1);
    // The field does not have the focus, so its row goes as soon as the input counts as filled.
    // The next test covers a field with the focus.
    typeInto(*field(sheet, "company"), "Acme");
    EXPECT_EQ(rowKeys(sheet), QStringList{QStringLiteral("role")}) << "a filled input's row goes";
    EXPECT_FALSE(writeNotes->isEnabled());
    typeInto(*field(sheet, "role"), "Designer");
    EXPECT_TRUE(writeNotes->isEnabled()) << "the choice counts through its default option";
    writeNotes->click();
    EXPECT_EQ(continues, 2);
}

// The owner recomputes the missing inputs on every edit, so the first letter of a name fills the
// input. The row being typed in stays, with its focus, so that the whole name arrives; a person
// picked from the invitees is taken whole, and a row filled while the focus is elsewhere goes.
TEST(CaptureTypeControlsTest, SheetKeepsTheRowBeingTypedIn)
{
    const CapturePerson dana{QStringLiteral("Dana Reyes"), QStringLiteral("dana@keldra.local")};
    struct Case {
        const char* name;
        bool focused;
        const char* rows;
    };
    const Case cases[] = {{"picked while typing", true, "counterpart"}, {"picked without the focus", false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureOwner owner{captureAs("1-1-notes")};
        CaptureMissingInputsSheet sheet(owner.selection, owner.selection.missingRequiredInputs(), {dana},
                                        owner.update(), nullptr);
        owner.show = [&](const CaptureSelection& selection) {
            sheet.setValues(selection, selection.missingRequiredInputs());
        };
        sheet.show();
        // A widget gets the keyboard focus only in an active window, so without this hasFocus
        // would be false and the focused case would fail.
        QApplication::setActiveWindow(&sheet);
        // A QPointer turns null when its widget is destroyed, so a row that was rebuilt fails the
        // assertion instead of leaving a dangling pointer.
        const QPointer<QLineEdit> name = field(sheet, "counterpart");
        ASSERT_TRUE(name);
        if (c.focused) {
            name->setFocus();
            // Every key press makes the round trip through the owner. After "D" the counterpart is
            // no longer missing, yet the row must stay for "ana" to arrive.
            for (const char letter : std::string("Dana")) {
                QTest::keyClick(name, letter);
                ASSERT_TRUE(name) << "the field went while it was typed in";
                EXPECT_TRUE(name->hasFocus());
            }
            EXPECT_EQ(name->text(), QStringLiteral("Dana"));
            EXPECT_EQ(owner.selection.captureInputs.at(QStringLiteral("counterpart")),
                      CaptureInputValue::person({QStringLiteral("Dana"), std::nullopt}));
            // The row is still on screen, but the button goes by the missing inputs, and there are
            // none left.
            EXPECT_TRUE(sheet.findChild<QPushButton*>(QStringLiteral("capture-missing-continue"))->isEnabled());
        }
        QMenu* invitees = sheet.findChild<QToolButton*>(QStringLiteral("capture-input-suggestions"))->menu();
        invitees->actions().at(0)->trigger();
        // No event loop runs here, so pending deleteLater calls are carried out by hand. A field
        // scheduled for deletion is then really gone, and name is null, by the time of the checks
        // below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(owner.selection.captureInputs.at(QStringLiteral("counterpart")), CaptureInputValue::person(dana));
        EXPECT_EQ(rowKeys(sheet).join(u',').toStdString(), c.rows);
        if (c.focused) {
            ASSERT_TRUE(name);
            // The picked name replaces the typed "Dana", even though the row was kept for typing.
            EXPECT_EQ(name->text(), QStringLiteral("Dana Reyes"));
        }
    }
}

// In the dialog that presents it, Return presses neither button, even once "Write notes" is enabled.
TEST(CaptureTypeControlsTest, ReturnInTheMissingInputsSheetPressesNoButton)
{
    CaptureOwner owner{captureAs("job-interview")};
    int continues = 0;
    // A real dialog is needed: Return in a QDialog clicks its default button, and push buttons
    // inside one are auto-default unless told otherwise.
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* sheet = new CaptureMissingInputsSheet(owner.selection, owner.selection.missingRequiredInputs(), {},
                                                owner.update(), [&] { ++continues; }, &dialog);
    layout->addWidget(sheet);
    owner.show = [&](const CaptureSelection& selection) {
        sheet->setValues(selection, selection.missingRequiredInputs());
    };
    dialog.show();
    typeInto(*field(*sheet, "company"), "Acme");
    typeInto(*field(*sheet, "role"), "Designer");
    auto* writeNotes = sheet->findChild<QPushButton*>(QStringLiteral("capture-missing-continue"));
    // A disabled button would ignore Return, and the test would then pass without proving
    // anything.
    ASSERT_TRUE(writeNotes->isEnabled());
    // The dialog would click its default button, while a focused auto-default button would click
    // itself, so Return is sent to both.
    for (QWidget* target : {static_cast<QWidget*>(&dialog), static_cast<QWidget*>(writeNotes)}) {
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
    }
    EXPECT_EQ(continues, 0);
}

// The 1:1 sheet stands apart from the page behind it by a frame of the palette's border. The type
// chip keeps the type's own colours in both appearances: its pale face and its deeper ink.
TEST(CaptureTypeControlsTest, SheetFrameAndTypeChipFollowTheAppearance)
{
    const CaptureSelection oneOnOne = captureAs("1-1-notes");
    CaptureMissingInputsSheet sheet(oneOnOne, oneOnOne.missingRequiredInputs(), {}, nullptr, nullptr);
    sheet.resize(400, sheet.sizeHint().height());
    struct Chip {
        const char* captureType;
        const char* face;
        const char* ink;
    };
    const Chip chips[] = {{"1-1-notes", "#f1f5f9", "#475569"}, {"standup", "#f0fdfa", "#0d9488"}};
    for (const bool dark : {false, true}) {
        // Set before the pictures are taken and before the palette is read, so that the expected
        // colours belong to the same appearance as the image.
        Appearance::shared().setOverride(dark);
        const QString appearance = dark ? QStringLiteral("dark") : QStringLiteral("light");
        const QImage page = takeScreenshot(sheet, QStringLiteral("capture-one-on-one-sheet-") + appearance);
        // The corners are softened by the line's join; the edges between them are the border.
        const int w = page.width();
        const int h = page.height();
        // Each strip is one pixel thick and leaves out the corners: with w = 400 the top edge
        // covers x = 1 to 398.
        const QRect edges[] = {{1, 0, w - 2, 1}, {1, h - 1, w - 2, 1}, {0, 1, 1, h - 2}, {w - 1, 1, 1, h - 2}};
        for (const QRect& edge : edges) {
            EXPECT_EQ(pixelsUnlike(page, edge, Palette::border()), 0)
                << appearance.toStdString() << " edge at " << edge.x() << "," << edge.y();
        }
        // Four pixels down and halfway across lies inside the frame, where the plain page
        // background shows.
        EXPECT_EQ(page.pixelColor(page.width() / 2, 4), Palette::pageBackground()) << appearance.toStdString();

        for (const Chip& c : chips) {
            CaptureTypeMenu chip(captureAs(c.captureType), nullptr, QStringLiteral("mac-recording-type"));
            const QImage pill = takeScreenshot(
                chip, QStringLiteral("capture-chip-") + QString::fromLatin1(c.captureType) + u'-' + appearance);
            const QString where = appearance + u' ' + QString::fromLatin1(c.captureType);
            // Six pixels from the left, at half height, is clear of the label and symbols, so this
            // reads the bare face.
            EXPECT_EQ(hex(pill.pixelColor(6, pill.height() / 2)), c.face) << where.toStdString();
            const QRect face = pill.rect().adjusted(12, 0, -12, 0);
            // Asks for at least one pixel of exactly the ink colour. A face of 60 by 20 has 1200
            // pixels, of which up to 1199 may differ, since the smoothed edges of letters blend
            // ink and face.
            EXPECT_LT(pixelsUnlike(pill, face, QColor(QString::fromLatin1(c.ink))), face.width() * face.height())
                << where.toStdString() << ": the label and symbols take the type's ink";
        }
    }
    // The override is shared by the whole process, so leaving it dark would change the appearance
    // for tests that run later.
    Appearance::shared().setOverride(std::nullopt);
}

// The memory capture bar and the missing-inputs sheet, light and dark, for a look.
TEST(CaptureTypeControlsTest, LightAndDarkScreenshots)
{
    // Company and side are filled and counterpart is optional, so role is the one input the sheet
    // still asks for.
    const CaptureSelection job = captureAs(
        "job-interview", {{QStringLiteral("company"), captureText("Acme")}, {QStringLiteral("side"), captureText("interviewer")}});
    // Staleness and a regeneration error are set together so that the offer and the error both
    // appear in the picture.
    MemoryCaptureBar bar({job, SummaryStaleness::type(QStringLiteral("Meeting")), std::nullopt,
                          QStringLiteral("The summary could not be regenerated.")},
                         nullptr, nullptr, nullptr);
    bar.resize(520, bar.sizeHint().height());
    CaptureMissingInputsSheet sheet(job, job.missingRequiredInputs(),
                                    {{QStringLiteral("Ana"), QStringLiteral("ana@example.com")}}, nullptr, nullptr);
    sheet.resize(400, sheet.sizeHint().height());
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        // Only a blank picture fails; how the widgets look is left to whoever views the images.
        EXPECT_FALSE(isBlank(takeScreenshot(bar, dark ? "capture-bar-dark" : "capture-bar-light")));
        EXPECT_FALSE(isBlank(takeScreenshot(sheet, dark ? "capture-missing-inputs-dark" : "capture-missing-inputs-light")));
    }
    // Hands the appearance back, as above, for the tests that follow.
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra::test
