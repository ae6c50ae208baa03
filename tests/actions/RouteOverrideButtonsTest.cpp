// The route override buttons beside a preview's final control and the route each one asks for.

#include "ActionSurfaceFixture.h"

#include "actions/views/RouteOverrideButtons.h"
#include "support/Screenshot.h"
#include "ui/Appearance.h"
#include "ui/PlanButtons.h"

#include <QApplication>
#include <QHBoxLayout>

namespace keldra {
namespace {

using test::runTask;
using test::waitUntil;

// Adds two things to the shared surface fixture: a name for the path whose POST and PATCH requests
// are counted, and a teardown for the appearance that the screenshot test changes.
class RouteOverrideButtonsTest : public test::ActionSurfaceFixture {
protected:
    // The appearance is shared by the whole process, so without this the dark setting from the
    // last screenshot would carry over into later tests.
    void TearDown() override { Appearance::shared().setOverride(std::nullopt); }

    std::string decidePath() const { return actionsPath; }
};

TEST_F(RouteOverrideButtonsTest, OnlyTheOfferedRoutesHaveButtons)
{
    struct Case {
        ActionRouteOverrides overrides;
        bool plan;
        bool direct;
    };
    const std::vector<Case> cases = {
        {{true, false}, true, false},
        {{false, true}, false, true},
        {{true, true}, true, true},
        {{false, false}, false, false},
    };
    // One model serves all four cases, because only the overrides passed to the widget differ.
    auto model = makeModel(QStringLiteral("act-review"));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.overrides.makeAPlan << c.overrides.doDirectly);
        QWidget page;
        auto* layout = new QHBoxLayout(&page);
        auto* buttons = new RouteOverrideButtons(*model, c.overrides, &page);
        layout->addWidget(buttons);
        page.show();
        // The lookup goes by object name and gives null when no such button was made, so a missing
        // route means no button at all, not a hidden one.
        auto* plan = page.findChild<PlanSecondaryButton*>(QStringLiteral("make-a-plan"));
        auto* direct = page.findChild<PlanSecondaryButton*>(QStringLiteral("do-directly"));
        EXPECT_EQ(plan != nullptr, c.plan);
        EXPECT_EQ(direct != nullptr, c.direct);
        if (plan) {
            EXPECT_EQ(plan->text(), QStringLiteral("Make a plan"));
        }
        if (direct) {
            EXPECT_EQ(direct->text(), QStringLiteral("Do this directly"));
        }
        // The order can be compared only where both buttons exist, which is the {true, true} case.
        // The page is already shown, so the layout has given them their places.
        if (plan && direct) {
            EXPECT_LT(plan->x(), direct->x());
        }
        // With no route offered the row itself is hidden too, even though its page is shown.
        EXPECT_EQ(buttons->isVisible(), c.plan || c.direct);
    }
}

TEST_F(RouteOverrideButtonsTest, EachButtonDecidesAgainWithItsRoute)
{
    struct Case {
        const char* button;
        const char* route;
    };
    for (const Case& c : {Case{"make-a-plan", "plan"}, Case{"do-directly", "direct"}}) {
        SCOPED_TRACE(c.button);
        auto model = loaded("act-review");
        // Loading the model may already have posted to this path, so the wait below looks for a
        // count above this one instead of a fixed number.
        const std::size_t decidedBefore = countOf("POST", decidePath());
        RouteOverrideButtons buttons(*model, ActionRouteOverrides{true, true});
        buttons.findChild<PlanSecondaryButton*>(QString::fromLatin1(c.button))->click();
        // The new request alone is not enough: the model must also have left loading before the
        // edit further down is made.
        ASSERT_TRUE(waitUntil([&] { return countOf("POST", decidePath()) > decidedBefore && model->status() != ActionSurfaceViewModel::Status::loading; }));
        EXPECT_EQ(bodies("POST", decidePath()).back()["override"], c.route);
        // The route stays with the model for the requests after it.
        EXPECT_EQ(model->routeOverride(), QString::fromLatin1(c.route));
        // The edit gives saveNow something to send, and the PATCH it causes must carry the same
        // override as the POST before it.
        model->update(QStringLiteral("subject"), ActionJSON::string(QStringLiteral("Thanks again")));
        runTask(model->saveNow());
        EXPECT_EQ(bodies("PATCH", decidePath()).back()["override"], c.route);
    }
}

TEST_F(RouteOverrideButtonsTest, Screenshots)
{
    auto model = makeModel(QStringLiteral("act-review"));
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        QWidget page;
        page.setAutoFillBackground(true);
        auto* layout = new QHBoxLayout(&page);
        layout->addWidget(new RouteOverrideButtons(*model, ActionRouteOverrides{true, true}, &page));
        page.resize(320, 56);
        page.show();
        // Pending layout and paint events run here, so the picture is taken of a finished page.
        QApplication::processEvents();
        const QImage shot = test::takeScreenshot(page, dark ? QStringLiteral("action-route-buttons-dark")
                                                            : QStringLiteral("action-route-buttons-light"));
        EXPECT_FALSE(test::isBlank(shot));
    }
}

} // namespace
} // namespace keldra
