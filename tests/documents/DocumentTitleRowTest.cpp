// The document's title row: what it derives from the document and the screen's state, and which of
// its items it shows for a kind.

#include "documents/AssetKindColors.h"
#include "documents/DocumentTitleRowState.h"
#include "documents/views/DocumentTitleRow.h"
#include "support/MouseEvents.h"
#include "support/PageBackground.h"
#include "support/RunTask.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/ButtonSpinner.h"

#include "api/models/AssetDetailResponse.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolTip>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using namespace document_title_row;

// The data payload is set in both cases, and the Gmail draft inside it only on request. Without
// gmailDraft the second flag has no effect, because the edit time lives in the draft.
AssetDetailResponse emailDraft(bool gmailDraft, bool editedInGmail)
{
    AssetDetailResponse asset;
    asset.id = QStringLiteral("a1");
    asset.assetType = QStringLiteral("email");
    asset.content = QStringLiteral("Hi Dana");
    AssetDataPayload data;
    if (gmailDraft) {
        AssetGmailDraft draft;
        draft.draftId = QStringLiteral("d1");
        if (editedInGmail)
            draft.editedInGmailAt = QStringLiteral("2026-01-02T10:00:00Z");
        data.gmailDraft = draft;
    }
    asset.data = data;
    return asset;
}

AssetDraftOutcome outcome(const char* state)
{
    AssetDraftOutcome result;
    result.state = QString::fromLatin1(state);
    return result;
}

// The rows fix an order of precedence. A draft edited in Gmail comes first, then any existing
// draft, and only without a draft does the background save decide: done, failed or still running.
TEST(DocumentTitleRowStateTest, TheGmailSyncStateFollowsTheDraftAndTheBackgroundSave)
{
    struct Case {
        const char* name;
        bool gmailDraft;
        bool edited;
        GmailCatchUp catchUp;
        const char* label;
        bool warns;
    };
    // The catch-up holds the id of the document that was saved and whether the save failed. The id
    // "a1" is the one emailDraft() gives its document, and with neither set the save counts as
    // still running.
    const GmailCatchUp none;
    const GmailCatchUp failed{std::nullopt, true};
    const GmailCatchUp caughtUp{QStringLiteral("a1"), false};
    // The failed catch-up appears twice on purpose: with a Gmail draft it still reads "Synced"
    // without a warning, and without one it becomes the single case that warns.
    for (const Case& c : {Case{"edited wins over synced", true, true, none, "Edited in Gmail", false},
                          Case{"a Gmail draft is synced", true, false, none, "Synced", false},
                          Case{"a failed catch-up of a synced draft stays quiet", true, false, failed, "Synced", false},
                          Case{"the background save reached Gmail", false, false, caughtUp, "Synced", false},
                          Case{"the background save failed", false, false, failed, "Not synced", true},
                          Case{"the background save runs", false, false, none, "Syncing…", false}}) {
        const auto state = gmailSyncState(emailDraft(c.gmailDraft, c.edited), true, std::nullopt, c.catchUp);
        // Asserted because the next lines dereference the state; an empty one means that no sync
        // label is shown.
        ASSERT_TRUE(state) << c.name;
        EXPECT_EQ(state->label, QString::fromUtf8(c.label)) << c.name;
        EXPECT_EQ(state->warns, c.warns) << c.name;
    }
    // No label is due when sync is switched off or the mail was sent, even though this document
    // has a Gmail draft that would otherwise read "Synced".
    EXPECT_EQ(gmailSyncState(emailDraft(true, false), false, std::nullopt, none), std::nullopt) << "sync is off";
    EXPECT_EQ(gmailSyncState(emailDraft(true, false), true, outcome("sent"), none), std::nullopt) << "it went out";
}

TEST(DocumentTitleRowStateTest, TheGmailButtonNamesWhatItWillDo)
{
    const AssetDetailResponse unsaved = emailDraft(false, false);
    // The title depends on whether there is something to open. A document without a Gmail draft
    // offers to make one, but once its outcome is "sent" the button opens Gmail instead.
    EXPECT_EQ(gmailButton(unsaved, std::nullopt, false, QStringLiteral("Hi")).title, "Draft in Gmail");
    EXPECT_EQ(gmailButton(unsaved, outcome("sent"), false, QStringLiteral("Hi")).title, "Open in Gmail");
    EXPECT_EQ(gmailButton(emailDraft(true, false), std::nullopt, false, QStringLiteral("Hi")).help, "Open this draft in Gmail");
    // A running save overrides the rest: the title changes, the symbol is empty to leave room for
    // the spinner, and the button is disabled so that a second save cannot be started from it.
    const GmailButton saving = gmailButton(unsaved, std::nullopt, true, QStringLiteral("Hi"));
    EXPECT_EQ(saving.title, "Saving…");
    EXPECT_TRUE(saving.symbol.isEmpty());
    EXPECT_FALSE(saving.enabled);
    EXPECT_FALSE(gmailButton(unsaved, std::nullopt, false, QString()).enabled) << "nothing to mail";
}

TEST(DocumentTitleRowStateTest, LabelsAndSaveStates)
{
    // The kind is matched without regard to this capital, and a known kind may use a longer name
    // than its key, as design-doc does. Both "other" and an unknown kind fall back to "document".
    EXPECT_EQ(editLabel(QStringLiteral("Brief")), "Edit brief");
    EXPECT_EQ(editLabel(QStringLiteral("other")), "Edit document");
    EXPECT_EQ(editLabel(QStringLiteral("design-doc")), "Edit technical design document");
    EXPECT_EQ(editLabel(QStringLiteral("no-such-kind")), "Edit document");

    // After the editing flag come a running rename, the number of saves under way and whether the
    // last save failed. Work in progress outranks an old failure: one save with the failure flag
    // still reads as saving, and notSaved needs no rename, a count of zero and the flag.
    EXPECT_EQ(saveState(false, true, 2, true), SaveState::none) << "only while editing";
    EXPECT_EQ(saveState(true, true, 0, false), SaveState::saving);
    EXPECT_EQ(saveState(true, false, 1, false), SaveState::saving);
    EXPECT_EQ(saveState(true, false, 1, true), SaveState::saving) << "a failed save being retried";
    EXPECT_EQ(saveState(true, true, 0, true), SaveState::saving) << "a rename after a failed save";
    EXPECT_EQ(saveState(true, false, 0, true), SaveState::notSaved);
    EXPECT_EQ(saveState(true, false, 0, false), SaveState::none);
}

TEST(AssetKindColorsTest, GroupsMatchExactlyAndEverythingElseIsEmailBlueOrGrey)
{
    const QColor blue = Color::fromHex(0x3B82F6);
    EXPECT_EQ(assetKindColors(QStringLiteral("email")).first.light(), blue);
    EXPECT_EQ(assetKindColors(QStringLiteral("Email")).first.light(), blue) << "an email-family kind of the table";
    EXPECT_EQ(assetKindColors(QStringLiteral("scientific")).second.light(), Color::fromHex(0x6366F1));
    // The fallback is compared as a pair of colors further down, so this one result serves both
    // for checking its light and dark values and as the reference for "Proposal".
    const auto grey = assetKindColors(QStringLiteral("no-such-kind"));
    EXPECT_EQ(grey.first.light(), Color::fromHex(0xA3A3A3));
    EXPECT_EQ(grey.first.dark(), Color::fromHex(0x8C847E));
    EXPECT_EQ(assetKindColors(QStringLiteral("Proposal")), grey) << "groups compare case-sensitively";
}

// Carries no data payload, so nothing about Gmail can come from this document.
AssetDetailResponse documentOf(const char* kind)
{
    AssetDetailResponse asset;
    asset.id = QStringLiteral("a1");
    asset.title = QStringLiteral("Quarterly plan");
    asset.assetType = QString::fromLatin1(kind);
    asset.content = QStringLiteral("Text");
    return asset;
}

// Asks isHidden() and not isVisible(), because a child of a row that was never shown is not
// visible even when the row wants it shown. A name that matches no child counts as not shown.
bool shown(const DocumentTitleRow& row, const char* name)
{
    auto* widget = row.findChild<QWidget*>(QString::fromLatin1(name));
    return widget && !widget->isHidden();
}

TEST(DocumentTitleRowTest, AKindShowsItsChipItsEditButtonAndOnlyTheItemsThatApply)
{
    // One row goes through three documents in turn, so an item left over from the previous kind
    // would be noticed. The row is never shown on screen here.
    DocumentTitleRow row(nullptr, QStringLiteral("a1"), QStringLiteral("T1"), {});
    row.resize(900, 80);
    DocumentTitleRow::Fields brief;
    brief.asset = documentOf("brief");
    brief.editable = true;
    row.setFields(brief);
    EXPECT_EQ(row.findChild<QLabel*>(QStringLiteral("document-kind-chip"))->text(), "Brief");
    EXPECT_EQ(row.findChild<QPushButton*>(QStringLiteral("document-edit-toggle"))->text(), "Edit brief");
    EXPECT_FALSE(shown(row, "open-in-gmail"));
    EXPECT_FALSE(shown(row, "document-favorite-mark"));
    EXPECT_EQ(row.title().title(), "Quarterly plan");

    DocumentTitleRow::Fields unknown;
    unknown.asset = documentOf("no-such-kind");
    unknown.asset.isFavorite = true;
    row.setFields(unknown);
    EXPECT_EQ(row.findChild<QLabel*>(QStringLiteral("document-kind-chip"))->text(), "Document");
    EXPECT_FALSE(shown(row, "document-edit-toggle"));
    EXPECT_TRUE(shown(row, "document-favorite-mark"));

    DocumentTitleRow::Fields email;
    email.asset = emailDraft(false, false);
    email.editable = true;
    // While editing, the toggle offers the way back, so its text is "View preview" and not the
    // edit label.
    email.editing = true;
    email.text = email.asset.content.value();
    row.setFields(email);
    auto* gmail = row.findChild<QPushButton*>(QStringLiteral("open-in-gmail"));
    EXPECT_TRUE(shown(row, "open-in-gmail"));
    EXPECT_FALSE(shown(row, "gmail-sync-state")) << "no app state, so no sync setting";
    EXPECT_EQ(row.findChild<QPushButton*>(QStringLiteral("document-edit-toggle"))->text(), "View preview");
    // The mail text can change without a new set of fields, as it does while typing, and the Gmail
    // button must follow it in both directions.
    row.setMailText(QString());
    EXPECT_FALSE(gmail->isEnabled()) << "an empty draft cannot go to Gmail";
    row.setMailText(QStringLiteral("H"));
    EXPECT_TRUE(gmail->isEnabled());
}

// The title is as wide as its text: the free width before the strip is a spacer, not the title.
TEST(DocumentTitleRowTest, OnlyTheTitlesTextOpensTheRename)
{
    DocumentTitleRow row(nullptr, QStringLiteral("a1"), QStringLiteral("T1"), {});
    DocumentTitleRow::Fields brief;
    brief.asset = documentOf("brief");
    brief.editable = true;
    row.resize(1000, 80);
    // Shown before anything is measured, since the positions below are those of the finished
    // layout.
    row.show();
    row.setFields(brief);
    const auto* label = row.title().findChild<QLabel*>(QStringLiteral("editable-title"));
    const int middle = label->mapTo(&row, label->rect().center()).y();
    // The end of the text is the label's left edge plus the width its font gives the title, not
    // the label's right edge. A title stretched over the free space would therefore still be
    // caught by the click in the gap.
    const int textEnd = label->mapTo(&row, QPoint(QFontMetrics(label->font()).horizontalAdvance(row.title().title()), 0)).x();
    const int stripStart = row.findChild<QPushButton*>(QStringLiteral("document-edit-toggle"))->mapTo(&row, QPoint()).x();
    // The first click lands halfway between text and strip. With a gap of more than 40 pixels it
    // is over 20 away from either side, so rounding in the font or a margin cannot make it hit the
    // title.
    ASSERT_GT(stripStart - textEnd, 40);

    test::clickThrough(row, QPoint((textEnd + stripStart) / 2, middle));
    EXPECT_FALSE(row.title().isEditing()) << "a click in the spacer";
    // Four pixels in from the label's left edge is on the text itself, at the same height as the
    // first click, so the horizontal position is the one thing that differs.
    test::clickThrough(row, QPoint(label->mapTo(&row, QPoint()).x() + 4, middle));
    EXPECT_TRUE(row.title().isEditing()) << "a click on the title";
    row.title().cancelEditing();
}

TEST(DocumentTitleRowTest, TheMenuShowsItsEntriesTips)
{
    DocumentTitleRow::Actions actions;
    // The row takes its menu entries from this callback, which puts in a single entry with a tip
    // to look for.
    actions.fillMenu = [](QMenu& menu) { menu.addAction(QStringLiteral("Reset"))->setToolTip(QStringLiteral("Rebuilds it")); };
    DocumentTitleRow row(nullptr, QStringLiteral("a1"), QStringLiteral("T1"), std::move(actions));
    auto* menu = row.findChild<QMenu*>(QStringLiteral("document-menu"));
    ASSERT_NE(menu, nullptr);
    // popup() returns at once, unlike exec(), which would block the test until the menu closed.
    menu->popup(QPoint(100, 100));
    ASSERT_TRUE(test::waitUntil([&] { return menu->isVisible(); }));
    const QPoint at = menu->actionGeometry(menu->actions().constFirst()).center();
    // Sending the event directly skips the hover delay. It needs the position twice, in the menu's
    // coordinates to find the entry and in global ones to place the tip.
    QHelpEvent help(QEvent::ToolTip, at, menu->mapToGlobal(at));
    QCoreApplication::sendEvent(menu, &help);
    EXPECT_EQ(QToolTip::text(), "Rebuilds it");
    // The tooltip belongs to the whole application, so it is hidden to keep its text out of later
    // tests.
    QToolTip::hideText();
    menu->hide();
}

TEST(DocumentTitleRowTest, ANarrowRowShowsTheButtonsAsIcons)
{
    DocumentTitleRow row(nullptr, QStringLiteral("a1"), QStringLiteral("T1"), {});
    DocumentTitleRow::Fields email;
    email.asset = emailDraft(false, false);
    email.editable = true;
    email.text = email.asset.content.value();
    row.resize(1000, 80);
    row.show();
    // Measured at 1000 pixels first, to show that the buttons have their text before the row gets
    // narrow.
    row.setFields(email);
    EXPECT_FALSE(row.isCompact());
    EXPECT_EQ(row.findChild<QPushButton*>(QStringLiteral("open-in-gmail"))->text(), "Draft in Gmail");

    // At 380 pixels the labels no longer fit and both buttons drop to icons. No new fields are
    // set, so the resize alone has to cause the change.
    row.resize(380, 80);
    EXPECT_TRUE(row.isCompact());
    EXPECT_TRUE(row.findChild<QPushButton*>(QStringLiteral("open-in-gmail"))->text().isEmpty());
    EXPECT_TRUE(row.findChild<QPushButton*>(QStringLiteral("document-edit-toggle"))->text().isEmpty());
    // An icon alone still reads as its label.
    for (const auto& [name, label] : {std::pair{"open-in-gmail", "Draft in Gmail"}, std::pair{"document-edit-toggle", "Edit email"}})
        EXPECT_EQ(QAccessible::queryAccessibleInterface(row.findChild<QPushButton*>(QString::fromLatin1(name)))
                      ->text(QAccessible::Name),
                  QString::fromLatin1(label))
            << name;
    // The compact form must also be undone by a resize, or a row that was once narrow would stay
    // without labels.
    row.resize(1000, 80);
    EXPECT_FALSE(row.isCompact());
}

TEST(DocumentTitleRowTest, WhileAGmailSaveRunsTheButtonTurnsASpinnerBeforeSaving)
{
    DocumentTitleRow row(nullptr, QStringLiteral("a1"), QStringLiteral("T1"), {});
    row.resize(1000, 80);
    row.show();
    DocumentTitleRow::Fields email;
    email.asset = emailDraft(false, false);
    email.text = email.asset.content.value();
    row.setFields(email);
    auto* gmail = row.findChild<QPushButton*>(QStringLiteral("open-in-gmail"));
    // Draws the icon into an image so that two states can be compared pixel by pixel, as QIcon
    // itself has no equality operator.
    const auto picture = [&] { return gmail->icon().pixmap(QSize(13, 13)).toImage(); };
    // Taken before the save starts, as the picture the button has to return to at the end.
    const QImage envelope = picture();
    auto* spinner = gmail->findChild<ButtonSpinner*>();
    ASSERT_NE(spinner, nullptr);
    // The spinner exists from the start as a child of the button and is merely started and
    // stopped, so the pointer found here stays useful for the checks below.
    EXPECT_FALSE(spinner->isRunning());

    email.gmailSaving = true;
    row.setFields(email);
    EXPECT_EQ(gmail->text(), "Saving…");
    EXPECT_FALSE(gmail->isEnabled());
    EXPECT_TRUE(spinner->isRunning());
    const QImage first = picture();
    EXPECT_FALSE(first.isNull());
    EXPECT_NE(first, envelope);
    // One changed picture shows only that the envelope was replaced. Waiting for a second,
    // different one shows that the spinner moves; the wait lets its animation go on and gives up
    // after five seconds.
    ASSERT_TRUE(test::waitUntil([&] { return picture() != first; }, std::chrono::seconds(5))) << "the spinner turns";
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        test::fillWithPageBackground(row);
        test::saveScreenshot(row, dark ? QStringLiteral("document-gmail-saving-dark") : QStringLiteral("document-gmail-saving-light"));
    }
    // Cleared before the last comparison, because the envelope was drawn without an override and
    // its colors may depend on the appearance.
    Appearance::shared().setOverride(std::nullopt);

    // The end of the save has to undo all of it: spinner stopped, old title back, and the icon
    // equal to the first picture pixel for pixel.
    email.gmailSaving = false;
    row.setFields(email);
    EXPECT_FALSE(spinner->isRunning());
    EXPECT_EQ(gmail->text(), "Draft in Gmail");
    EXPECT_EQ(picture(), envelope);
}

} // namespace
} // namespace keldra
