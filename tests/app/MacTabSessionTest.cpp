#include "app/TaskFlowRouter.h"
#include "tabs/MacTabSession.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

TEST(TaskFlowRouterTest, ResetNotifiesEvenAtTheRootAndAnEqualPathDoesNot)
{
    TaskFlowRouter router;
    int changes = 0;
    QObject::connect(&router, &TaskFlowRouter::pathChanged, [&] { ++changes; });
    router.setPath({});
    EXPECT_EQ(changes, 0);
    router.reset();
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(router.path().isEmpty());
}

TEST(MacTabSessionTest, ATabSessionKeepsOneRouterAndResetsItWhenRetargeted)
{
    MacTabSession session("tab", MacSection::tasks, QString("task-1"), true);
    TaskFlowRouter* router = &session.taskFlowRouter();
    int resets = 0;
    QObject::connect(router, &TaskFlowRouter::pathChanged, [&] { ++resets; });

    session.retarget(MacSection::tasks, QString("task-1"));
    EXPECT_EQ(resets, 0) << "already showing that item";
    session.retarget(MacSection::write, QString("draft-1"));
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(&session.taskFlowRouter(), router);

    session.dispose();
    session.retarget(MacSection::tasks, QString("task-2"));
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(session.itemId(), "draft-1");
}

TEST(MacTabSessionTest, AnEndedSessionStaysEnded)
{
    using Lifecycle = MacTabSession::Lifecycle;
    MacTabSession session("tab", MacSection::home, std::nullopt, false);
    session.deactivate();
    EXPECT_EQ(session.lifecycle(), Lifecycle::inactive);
    session.activate();
    EXPECT_EQ(session.lifecycle(), Lifecycle::active);
    session.closeAndFlush();
    EXPECT_EQ(session.lifecycle(), Lifecycle::disposed);
    session.activate();
    session.deactivate();
    session.dispose();
    EXPECT_EQ(session.lifecycle(), Lifecycle::disposed);
}

} // namespace
} // namespace keldra
