/*
 * Puts the surface view on top of a real model and a local test server, and checks which face it
 * shows and what it reports to its owner. A view given an idle model starts the load itself and
 * shows the loading face; the reply changes the model's status, and the view then swaps its face
 * or calls one of the callbacks that the fixture records. A view given a loaded model shows it as
 * it stands, so tests that want no load from the view call loaded() first. Waiting with waitUntil
 * lets replies, fades and queued signals through.
 */
#include "ActionSurfaceFixture.h"

#include "actions/views/ActionGateView.h"
#include "actions/views/ActionOutcomeView.h"
#include "actions/views/ActionPreviewView.h"
#include "actions/views/ActionSurfaceView.h"
#include "actions/views/EmailIntentPanel.h"
#include "providers/ActionGateReturns.h"
#include "support/Screenshot.h"
#include "tasks/views/PlanStepView.h"
#include "ui/AccessibilityHiding.h"
#include "ui/Appearance.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

using namespace keldra;
using namespace keldra::test;

namespace {

using Face = ActionSurfaceView::Face;
using Status = ActionSurfaceViewModel::Status;

class ActionSurfaceViewTest : public ActionSurfaceFixture {
protected:
    // The override lives in a shared object and would carry over into later tests. Clearing it in
    // the destructor also covers a test that an ASSERT ended early.
    ~ActionSurfaceViewTest() override { Appearance::shared().setOverride(std::nullopt); }

    // Builds a view whose callbacks record into this fixture. The view refers to the model, so
    // tests declare the model first and it is destroyed last. The fixed size gives the geometry
    // and pixel checks known numbers.
    std::unique_ptr<ActionSurfaceView> surface(ActionSurfaceViewModel& model, bool embedded = false)
    {
        auto view = std::make_unique<ActionSurfaceView>(
            model, [this](const QUrl& url) { opened.push_back(url); }, [this] { ++plans; }, [this] { ++legacies; },
            [this] { ++dones; }, [this](const QString& id) { drafts.push_back(id); }, embedded,
            PlanStepView::emailDraftingStep(PlanStepModel::Dependencies{backend.sharedClient(), nullptr}));
        view->resize(520, 560);
        return view;
    }

    // A missing label gives an empty string instead of a crash, so an absent label and an empty
    // one look the same. Tests that expect text to be there must compare it or check that it is
    // not empty.
    static QString text(const QWidget& view, const char* name)
    {
        const auto* label = view.findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QString();
    }

    // Loads and refreshes both post to this path, so one figure shows whether a view asked the
    // server again.
    std::size_t decides() const { return countOf("POST", actionsPath); }

    std::vector<QUrl> opened;
    int plans = 0;
    int legacies = 0;
    int dones = 0;
    // Asset ids in the order the view asked for them to be opened; a second request for the same
    // draft would add a second entry.
    std::vector<QString> drafts;
};

TEST_F(ActionSurfaceViewTest, AnIdleModelLoadsOnceAndShowsTheFaceOfItsAction)
{
    struct Case {
        const char* actionId;
        Face face;
        int plans;
        int legacies;
        bool panel;
    };
    // The two plan actions differ in what stays behind: act-plan leaves no face, while act-brief
    // keeps the loading face after calling the plan callback. Only act-review brings up the email
    // panel.
    const std::vector<Case> cases{
        {"act-gate", Face::gate, 0, 0, false},       {"act-ready", Face::preview, 0, 0, false},
        {"act-review", Face::emailDraft, 0, 0, true}, {"act-guidance", Face::guidance, 0, 0, false},
        {"act-legacy", Face::legacy, 0, 1, false},    {"act-plan", Face::none, 1, 0, false},
        {"act-brief", Face::loading, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.actionId);
        // The counters belong to the fixture and not to the view, so they would add up from one
        // row to the next.
        plans = legacies = 0;
        const std::size_t before = decides();
        auto model = makeModel(QString::fromLatin1(c.actionId));
        auto view = surface(*model);
        // Checked before the event loop runs: the loading face and the title are there as soon as
        // the view is built.
        EXPECT_EQ(view->face(), Face::loading);
        EXPECT_EQ(text(*view, "action-title"), "An action");
        ASSERT_TRUE(waitUntil([&] { return model->status() != Status::loading; }));
        EXPECT_EQ(view->face(), c.face);
        EXPECT_EQ(plans, c.plans);
        EXPECT_EQ(legacies, c.legacies);
        EXPECT_EQ(view->emailIntentPanel() != nullptr, c.panel);
        // Exactly one request per view, so changing from the loading face to the final one must
        // not start a second load.
        EXPECT_EQ(decides(), before + 1);
    }
}

TEST_F(ActionSurfaceViewTest, TheLoadingFaceReadsAsOneElement)
{
    auto model = makeModel(QStringLiteral("act-ready"));
    auto view = surface(*model);
    // The reply cannot have been handled yet, as no events have run since the view was built; the
    // loading face is still up for the checks below.
    ASSERT_EQ(view->face(), Face::loading);
    QWidget* face = view->findChild<QWidget*>(QStringLiteral("action-loading"));
    ASSERT_TRUE(face);
    EXPECT_EQ(face->accessibleName(), QStringLiteral("An action, Getting this ready\u2026"));
    EXPECT_FALSE(accessibility::isHidden(face));
    // The title, the spinner and the line are read only through the face's name.
    const QList<QWidget*> parts = face->findChildren<QWidget*>();
    ASSERT_FALSE(parts.isEmpty());
    for (QWidget* part : parts) {
        SCOPED_TRACE(part->objectName().toStdString());
        EXPECT_TRUE(accessibility::isHidden(part));
    }
    // Lets the load end while the view and the model are still alive.
    ASSERT_TRUE(waitUntil([&] { return model->status() != Status::loading; }));
}

// The same legacy action reports once when the view loads it, but here it was loaded beforehand:
// the face is shown, the owner hears nothing and no request goes out.
TEST_F(ActionSurfaceViewTest, AModelAlreadyLoadedIsShownAsItIsWithoutCallbacks)
{
    auto model = loaded("act-legacy");
    const std::size_t before = decides();
    auto view = surface(*model);
    EXPECT_EQ(view->face(), Face::legacy);
    EXPECT_EQ(text(*view, "action-legacy"), "Keldra can't prepare this here yet.");
    EXPECT_EQ(decides(), before);
    EXPECT_EQ(legacies, 0);

    view->findChild<QPushButton*>("action-close")->click();
    EXPECT_EQ(dones, 1);

    // Inside another screen the surface neither scrolls nor pads.
    auto embedded = surface(*model, true);
    view->show();
    embedded->show();
    // Layouts settle only once the widgets are shown and events have run; before that the content
    // positions would not be the final ones.
    QCoreApplication::processEvents();
    EXPECT_NE(view->findChild<QScrollArea*>("action-surface-scroll"), nullptr);
    EXPECT_EQ(view->content()->geometry().topLeft(), QPoint(16, 16));
    EXPECT_EQ(embedded->findChild<QScrollArea*>("action-surface-scroll"), nullptr);
    EXPECT_EQ(embedded->content()->geometry().topLeft(), QPoint(0, 0));
}

TEST_F(ActionSurfaceViewTest, AFailedLoadShowsTheErrorAndTryAgainLoadsTheAction)
{
    // The connection goes before the view exists, because building the view is what starts the
    // load.
    unplug();
    auto model = makeModel(QStringLiteral("act-ready"));
    auto view = surface(*model);
    ASSERT_TRUE(waitUntil([&] { return model->status() == Status::error; }));
    EXPECT_EQ(view->face(), Face::error);
    EXPECT_EQ(text(*view, "action-error"), model->errorMessage().value_or("Something went wrong."));
    // text() also returns an empty string when the label is missing, so this rules out an error
    // face without a message.
    EXPECT_FALSE(text(*view, "action-error").isEmpty());

    // The server kept running on its port; only the client's address was changed, and setting it
    // back lets the retry get through.
    backend.pointAt(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(backend.server().port())));
    view->findChild<QPushButton*>("action-retry")->click();
    ASSERT_TRUE(waitUntil([&] { return model->status() == Status::ready; }));
    EXPECT_EQ(view->face(), Face::preview);
}

// The content widget must be the same object after a refresh. A new one would lose the focus and
// the caret of a field being edited.
TEST_F(ActionSurfaceViewTest, ANewViewOfTheSameActionUpdatesThePreviewInPlace)
{
    auto model = loaded("act-ready");
    auto view = surface(*model);
    QWidget* shown = view->content();
    ASSERT_NE(qobject_cast<ActionPreviewView*>(shown), nullptr);
    runTask(model->refresh());
    EXPECT_EQ(view->content(), shown);
    EXPECT_EQ(view->face(), Face::preview);
}

// Returns are announced through one shared object to whoever listens, and each carries the key of
// its task and action. The model has to compare that key with its own before it reacts.
TEST_F(ActionSurfaceViewTest, GateReturnsReachTheModelWhichKeepsOnlyItsOwn)
{
    auto model = loaded("act-gate");
    auto view = surface(*model);
    ASSERT_EQ(view->face(), Face::gate);

    ActionGateReturns::shared().post({ActionGateReturn::Status::declined, QStringLiteral("task-demo-actions:act-other")});
    // Gives a queued delivery the chance to arrive; without it the phase would be idle simply
    // because nothing had been delivered.
    QCoreApplication::processEvents();
    EXPECT_EQ(model->gatePhase(), ActionSurfaceViewModel::GatePhase::idle);

    ActionGateReturns::shared().post({ActionGateReturn::Status::declined, QStringLiteral("task-demo-actions:act-gate")});
    ASSERT_TRUE(waitUntil([&] { return model->gatePhase() == ActionSurfaceViewModel::GatePhase::declined; }));
    EXPECT_EQ(model->notice(), "No changes were made. Your connection is as it was.");
    // The return refreshes the view; the gate is still there.
    ASSERT_TRUE(waitUntil([&] { return decides() == 2; }));
    EXPECT_EQ(view->face(), Face::gate);
}

TEST_F(ActionSurfaceViewTest, AskingTheGateForGuidanceReplacesItAndRequestsGuidance)
{
    auto model = loaded("act-gate");
    auto view = surface(*model);
    auto* guidance = view->findChild<QPushButton*>("action-gate-guidance");
    ASSERT_NE(guidance, nullptr);
    guidance->click();
    // The face changes within the click, before the guidance request has been answered.
    EXPECT_EQ(view->face(), Face::guidance);
    ASSERT_TRUE(waitUntil([&] { return countOf("POST", std::string(actionsPath) + "/guidance") == 1; }));
}

// Guidance that the model already holds is shown directly. The single request counted below is the
// one made before the view existed.
TEST_F(ActionSurfaceViewTest, ReadyGuidanceIsShownWithoutAnotherRequest)
{
    auto model = loaded("act-guidance");
    runTask(model->loadGuidance());
    auto view = surface(*model);
    EXPECT_EQ(view->face(), Face::guidance);
    QCoreApplication::processEvents();
    EXPECT_EQ(countOf("POST", std::string(actionsPath) + "/guidance"), 1u);
}

TEST_F(ActionSurfaceViewTest, TheEmailPanelCoversTheSurfaceUntilDismissed)
{
    auto model = loaded("act-review");
    auto view = surface(*model);
    // A QPointer turns null when the widget is deleted, which lets the end of the test tell a
    // panel that is fading out from one that is gone.
    QPointer<EmailIntentPanel> panel = view->emailIntentPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(text(*view, "action-email-draft"), "Tell Keldra what the email should say.");
    EXPECT_TRUE(panel->graphicsEffect()) << "it fades in";
    // The graphics effect exists only while the panel fades, so its removal marks the end of the
    // fade.
    ASSERT_TRUE(waitUntil([&] { return !panel->graphicsEffect(); })) << "and ends fully shown";

    panel->cancelButton()->click();
    EXPECT_TRUE(model->emailIntentDone());
    EXPECT_EQ(dones, 1);
    // The view lets go of the panel at once, although the widget itself lives on until it has
    // faded out. Code that asks the view sees no panel from here on.
    EXPECT_EQ(view->emailIntentPanel(), nullptr);
    EXPECT_EQ(view->face(), Face::emailDraft);
    ASSERT_NE(panel, nullptr) << "it fades out first";
    // Disabled during the fade, so a second click cannot cancel again and call the done callback
    // twice.
    EXPECT_FALSE(panel->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return panel.isNull(); }));
}

TEST_F(ActionSurfaceViewTest, ADraftFoundForTheEmailIsOpenedOnceInsteadOfThePanel)
{
    auto model = makeModel(QStringLiteral("act-demo-email"), QStringLiteral("task-demo-1"));
    auto view = surface(*model);
    // Waits for the asset id and not for the status, because the id comes from a lookup of its own
    // and is what makes the view open the draft.
    ASSERT_TRUE(waitUntil([&] { return model->openedDraftAssetId().has_value(); }));
    EXPECT_EQ(drafts, std::vector<QString>{*model->openedDraftAssetId()});
    EXPECT_EQ(view->emailIntentPanel(), nullptr);
    EXPECT_EQ(view->face(), Face::emailDraft);
    EXPECT_EQ(text(*view, "action-email-draft"), "Opening the draft…");

    // A surface shown for a model that already has its draft does not open it again.
    auto again = surface(*model);
    EXPECT_EQ(drafts.size(), 1u);
}

TEST_F(ActionSurfaceViewTest, AnOutcomeOffersAnotherWhichBringsThePreviewBack)
{
    auto model = loaded("act-ready");
    auto view = surface(*model);
    runTask(model->execute());
    ASSERT_EQ(model->status(), Status::done);
    ASSERT_EQ(view->face(), Face::outcome);
    ASSERT_NE(qobject_cast<ActionOutcomeView*>(view->content()), nullptr);

    auto* another = view->findChild<QPushButton*>("outcome-another");
    ASSERT_NE(another, nullptr);
    another->click();
    // Checked straight after the click with no waiting: the preview comes back from what the model
    // already holds.
    EXPECT_EQ(model->status(), Status::ready);
    EXPECT_EQ(view->face(), Face::preview);
}

// Destroying the view is what counts as leaving. The model has to stay alive afterwards, since the
// save is sent on its behalf while the event loop runs.
TEST_F(ActionSurfaceViewTest, LeavingSavesTheEditsStillWaitingForTheirSave)
{
    auto model = loaded("act-ready");
    const std::string inputs = actionsPath;
    auto view = surface(*model);
    model->update(QStringLiteral("title"), ActionJSON::string(QStringLiteral("Deep work")));
    EXPECT_EQ(countOf("PATCH", inputs), 0u);
    view.reset();
    ASSERT_TRUE(waitUntil([&] { return countOf("PATCH", inputs) == 1; }));
    EXPECT_EQ(bodies("PATCH", inputs)[0]["inputs"]["title"], "Deep work");
}

TEST_F(ActionSurfaceViewTest, LooksInBothAppearances)
{
    const struct {
        bool dark;
        // QColor ignores the alpha byte of such a number, so these colours are opaque and can be
        // compared directly with grabbed pixels.
        QColor page;
    } cases[] = {{false, QColor(0xFFFFFF)}, {true, QColor(0x1C1917)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dark ? "dark" : "light");
        // Set before the view is built, so the view starts out in the appearance under test.
        Appearance::shared().setOverride(c.dark);
        auto model = loaded("act-legacy");
        auto view = surface(*model);
        view->show();
        QCoreApplication::processEvents();
        // The scrolled page lets the surface's page background through, below the content too.
        const QImage shot = view->grab().toImage();
        // The point (4, 4) lies inside the 16 pixel padding, where only the page shows. The second
        // point is (260, 556) in a view of 520 by 560, close to the bottom edge.
        EXPECT_EQ(shot.pixelColor(4, 4), c.page);
        EXPECT_EQ(shot.pixelColor(view->width() / 2, view->height() - 4), c.page);

        // The email panel lies over the whole surface.
        auto review = loaded("act-review");
        auto covered = surface(*review);
        covered->show();
        QCoreApplication::processEvents();
        ASSERT_NE(covered->emailIntentPanel(), nullptr);
        EXPECT_EQ(covered->emailIntentPanel()->geometry(), covered->rect());
        // A panel sized only when it was created would stay at 520 by 560 and leave part of the
        // larger surface uncovered.
        covered->resize(900, 700);
        QCoreApplication::processEvents();
        EXPECT_EQ(covered->emailIntentPanel()->geometry(), covered->rect());
    }
}

TEST_F(ActionSurfaceViewTest, Screenshots)
{
    for (const char* actionId : {"act-ready", "act-gate", "act-legacy", "act-review"}) {
        auto model = loaded(actionId);
        for (const bool dark : {false, true}) {
            Appearance::shared().setOverride(dark);
            auto view = surface(*model);
            // Adding 4 skips the "act-" prefix, so act-ready in light mode is saved as
            // action-surface-ready-light. An id with a shorter prefix would be cut in the wrong
            // place.
            const QString name = QStringLiteral("action-surface-%1-%2")
                                     .arg(QString::fromLatin1(actionId + 4), dark ? "dark" : "light");
            EXPECT_FALSE(isBlank(takeScreenshot(*view, name)));
        }
    }
}

} // namespace
