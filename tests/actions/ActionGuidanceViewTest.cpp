/*
 * Drives the guidance view over a real view model and a test backend, and checks its texts,
 * saving, retrying and sharing. A test loads the model, and often its guidance too, before or
 * after building the view, since the view must follow later changes of the model. Widgets are
 * found by object name, and a press waits until the model reports the expected state. Copied steps
 * land in a recording pasteboard and mail links in a local URL handler, so nothing leaves the
 * test.
 */
#include "ActionSurfaceFixture.h"

#include "actions/views/ActionGuidanceView.h"
#include "platform/Pasteboard.h"
#include "support/OpenedLinks.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"

#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QUrlQuery>

using namespace keldra;
using namespace keldra::test;

namespace {

// Keeps every copy in order instead of touching the system clipboard, so a test can check both the
// text and that it was copied once.
struct CopiedSteps : Pasteboard {
    void setContents(const PasteboardContents& contents) override { copies.push_back(contents); }
    std::vector<PasteboardContents> copies;
};

class ActionGuidanceViewTest : public ActionSurfaceFixture {
protected:
    // Undoes the override of the screenshot test, which sits in a shared object and would
    // otherwise carry over to later tests.
    ~ActionGuidanceViewTest() override { Appearance::shared().setOverride(std::nullopt); }

    template <class T>
    static T* find(const QWidget& view, const QString& name)
    {
        return view.findChild<T*>(name);
    }

    // A missing label and a hidden one both read as an empty string, so a match with real text
    // also proves that the label is there. It asks isHidden() rather than isVisible() because
    // these views are mostly never shown, and isVisible() is false for a child of an unshown
    // window.
    static QString text(const QWidget& view, const QString& name)
    {
        const auto* label = find<QLabel>(view, name);
        return label && !label->isHidden() ? label->text() : QString();
    }

    // A failed ASSERT leaves this helper but not the calling test, which goes on to its next line.
    // The name is added to the message to show which press failed.
    static void press(const QWidget& view, const QString& name, const std::function<bool()>& until)
    {
        auto* button = find<QPushButton>(view, name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        ASSERT_TRUE(button->isEnabled()) << name.toStdString();
        button->click();
        ASSERT_TRUE(waitUntil(until)) << name.toStdString();
    }

    CopiedSteps pasteboard;
};

TEST_F(ActionGuidanceViewTest, StatementComesFromTheGuidanceThenTheViewThenTheFixedSentence)
{
    auto bare = makeModel(QStringLiteral("act-guidance"));
    // Without a loaded view or guidance the fixed sentence is what remains, the reason is hidden
    // and the loading part is present.
    ActionGuidanceView unloaded(*bare, nullptr, &pasteboard);
    EXPECT_EQ(text(unloaded, "guidance-statement"), "Keldra can't do this for you.");
    EXPECT_TRUE(find<QLabel>(unloaded, "guidance-reason")->isHidden());
    EXPECT_NE(find<QWidget>(unloaded, "guidance-loading"), nullptr);

    auto model = loaded("act-guidance");
    ActionGuidanceView view(*model, nullptr, &pasteboard);
    EXPECT_EQ(text(view, "guidance-statement"), "This one is yours to do.");
    EXPECT_EQ(text(view, "guidance-reason"), "Renewing a passport needs you in person.");

    // The view already exists here, so the new statement, steps and tip must appear through an
    // update. The reason stays the same and the loading part goes.
    runTask(model->loadGuidance());
    EXPECT_EQ(text(view, "guidance-statement"), "Here is how to do Renew the passport yourself.");
    EXPECT_EQ(text(view, "guidance-reason"), "Renewing a passport needs you in person.");
    EXPECT_EQ(find<QWidget>(view, "guidance-loading"), nullptr);
    EXPECT_EQ(text(view, "guidance-step-1"), "1. Find the form on the official site.");
    EXPECT_EQ(text(view, "guidance-step-2"), "2. Fill it in and sign it.");
    EXPECT_EQ(text(view, "guidance-tip-1"), "Tip: Keep a copy for yourself.");
}

TEST_F(ActionGuidanceViewTest, SavingTheStepsTurnsTheButtonIntoADisabledSavedOneAlsoAfterAReload)
{
    auto model = loaded("act-guidance");
    runTask(model->loadGuidance());
    ActionGuidanceView view(*model, nullptr, &pasteboard);
    EXPECT_EQ(find<QPushButton>(view, "guidance-save")->text(), "Save steps with this task");

    press(view, "guidance-save", [&] { return model->guidance().saved; });
    // One press must lead to exactly one PUT.
    EXPECT_EQ(bodies("PUT", std::string(actionsPath) + "/guidance").size(), 1u);
    EXPECT_EQ(find<QPushButton>(view, "guidance-save")->text(), "Saved with this task");
    EXPECT_FALSE(find<QPushButton>(view, "guidance-save")->isEnabled());

    // A second model loads the guidance anew, so the saved state must arrive with that guidance
    // and not from the press above.
    auto again = loaded("act-guidance");
    runTask(again->loadGuidance());
    ActionGuidanceView reloaded(*again, nullptr, &pasteboard);
    EXPECT_EQ(find<QPushButton>(reloaded, "guidance-save")->text(), "Saved with this task");
    EXPECT_FALSE(find<QPushButton>(reloaded, "guidance-save")->isEnabled());
}

TEST_F(ActionGuidanceViewTest, AFailedRequestShowsItsTextAndTryAgainAsksOnceMore)
{
    auto model = loaded("act-guidance");
    ActionGuidanceView view(*model, nullptr, &pasteboard);
    // The action itself is loaded by now, so only the guidance request fails.
    unplug();
    runTask(model->loadGuidance());
    EXPECT_EQ(text(view, "guidance-error"), "Could not reach the server.");
    EXPECT_EQ(find<QWidget>(view, "guidance-steps"), nullptr);

    // Points the client back at the running server, so that the retry can succeed.
    backend.pointAt(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(backend.server().port())));
    press(view, "guidance-retry",
          [&] { return model->guidance().status == ActionSurfaceViewModel::GuidanceState::Status::ready; });
    EXPECT_EQ(find<QLabel>(view, "guidance-error"), nullptr);
    EXPECT_EQ(text(view, "guidance-step-1"), "1. Find the form on the official site.");
}

TEST_F(ActionGuidanceViewTest, SharedStepsAreNumberedLinesWithoutTips)
{
    // Line breaks stand between steps and not after the last: three steps give two breaks, one
    // step gives none, and no steps give an empty text.
    const std::vector<std::pair<std::vector<QString>, QString>> cases{
        {{}, ""},
        {{"Call"}, "1. Call"},
        {{"Find the form", "Sign it", "Post it"}, "1. Find the form\n2. Sign it\n3. Post it"},
    };
    for (const auto& [steps, shared] : cases)
        EXPECT_EQ(ActionGuidanceView::sharedText(steps), shared);

    auto model = loaded("act-guidance");
    runTask(model->loadGuidance());
    ActionGuidanceView view(*model, nullptr, &pasteboard);
    view.shareMenu()->findChild<QAction*>("guidance-share-copy")->trigger();
    ASSERT_EQ(pasteboard.copies.size(), 1u);
    // The loaded guidance also has a tip; the exact match shows that it is left out of the copy.
    EXPECT_EQ(pasteboard.copies[0].plainText, "1. Find the form on the official site.\n2. Fill it in and sign it.");

    OpenedLinks links;
    // Sends mailto links to the local object's open slot instead of a mail program.
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &links, "open");
    view.shareMenu()->findChild<QAction*>("guidance-share-email")->trigger();
    // Removed before the next assertion, which could end the test and leave the handler pointing
    // at a destroyed local object.
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    ASSERT_EQ(links.urls.size(), 1u);
    const QUrlQuery query(links.urls[0]);
    // Full decoding turns the escaped line break back into a real one. Comparing with a list of
    // one also shows that the link has a single body.
    EXPECT_EQ(query.allQueryItemValues("body", QUrl::FullyDecoded),
              QStringList{"1. Find the form on the official site.\n2. Fill it in and sign it."});
}

TEST_F(ActionGuidanceViewTest, Screenshots)
{
    auto model = loaded("act-guidance");
    runTask(model->loadGuidance());
    for (const bool dark : {false, true}) {
        // Set before the view is built, so a new view is made under each appearance.
        Appearance::shared().setOverride(dark);
        ActionGuidanceView view(*model, nullptr, &pasteboard);
        view.resize(420, 320);
        const QImage shot = takeScreenshot(view, dark ? "action-guidance-dark" : "action-guidance-light");
        EXPECT_FALSE(isBlank(shot));
    }
}

} // namespace
