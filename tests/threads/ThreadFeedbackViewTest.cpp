/*
 * Checks flagging a Thread from both ends: the form that takes the user's text, and the concern
 * record that goes to the remote log. The form tests give the view callbacks that collect sent
 * texts and count dismissals, then drive it by its named child widgets or by calling send
 * directly. The log test installs a recording log, which the concern reaches through RemoteLog's
 * shared state, and captures printed output at the same time. That shared log is taken out again
 * after each pass.
 */
#include "support/SplitRemoteLog.h"
#include "support/OutputCapture.h"
#include "threads/ThreadConcern.h"
#include "threads/views/ThreadFeedbackView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <vector>

using namespace keldra;
using namespace keldra::test;

namespace {

// Looks the button up by object name, so the view must keep that name for these tests to reach it.
QAbstractButton* flagButton(const ThreadFeedbackView& view)
{
    return view.findChild<QAbstractButton*>("thread-feedback-send");
}

TEST(ThreadFeedbackViewTest, FlagWaitsForTextAndSendsItTrimmed)
{
    struct Case {
        const char* name;
        QString typed;
        // Empty when nothing may be sent; the same value also decides whether the button is
        // enabled and whether the view counts as sent.
        std::optional<QString> sent;
    };
    // Trimming touches only the ends: in the last case the outer blank lines and spaces go, while
    // the newline between the two sentences stays.
    const Case cases[] = {
        {"nothing", QString(), std::nullopt},
        {"spaces and newlines", QStringLiteral("  \n\n\t \n"), std::nullopt},
        {"blank lines around", QStringLiteral("\n\n  The status is stale.\nIt says waiting.  \n\n"),
         QStringLiteral("The status is stale.\nIt says waiting.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QString> sent;
        int dismissals = 0;
        ThreadFeedbackView view([&sent](const QString& text) { sent.push_back(text); }, [&dismissals] { ++dismissals; });
        view.findChild<QPlainTextEdit*>("thread-feedback-field")->setPlainText(c.typed);
        EXPECT_EQ(flagButton(view)->isEnabled(), c.sent.has_value());

        // Calling send directly goes past the disabled button, so blank text has to be refused by
        // the view itself and not just by the button.
        view.send();
        EXPECT_EQ(view.isSent(), c.sent.has_value());
        EXPECT_EQ(sent, c.sent ? std::vector{*c.sent} : std::vector<QString>{});
        // Sending alone must not close the view; that is left to the done button.
        EXPECT_EQ(dismissals, 0);
    }
}

TEST(ThreadFeedbackViewTest, AfterFlagTheThanksReplacesTheFormAndDoneCloses)
{
    int sends = 0;
    int dismissals = 0;
    ThreadFeedbackView view([&sends](const QString&) { ++sends; }, [&dismissals] { ++dismissals; });
    view.show();
    // A widget gets keyboard focus only in an active window, so the view is shown and activated
    // and the pending events are run before focus is checked.
    QApplication::setActiveWindow(&view);
    QCoreApplication::processEvents();
    auto* field = view.findChild<QPlainTextEdit*>("thread-feedback-field");
    EXPECT_TRUE(field->hasFocus());
    field->setPlainText(QStringLiteral("Wrong people listed"));
    flagButton(view)->click();
    EXPECT_EQ(sends, 1);
    EXPECT_FALSE(field->hasFocus());
    EXPECT_FALSE(field->isVisible());
    EXPECT_TRUE(view.findChild<QLabel*>("thread-feedback-thanks")->isVisible());
    // The form is hidden, not cleared: the typed text is still in the field after sending.
    EXPECT_EQ(field->toPlainText(), QStringLiteral("Wrong people listed"));

    view.findChild<QAbstractButton*>("thread-feedback-done")->click();
    EXPECT_EQ(dismissals, 1);
    // A second send after the thanks is ignored, so the count stays at 1 and the same concern
    // can't be reported twice.
    view.send();
    EXPECT_EQ(sends, 1);
}

// Keeps each log call as a comparable entry in call order, whichever of the two logging calls it
// came through.
class RecordingRemoteLog final : public test::SplitRemoteLog {
public:
    struct Entry {
        Level level;
        QString message;
        QString category;
        QMap<QString, QString> fields;
        bool operator==(const Entry&) const = default;
    };

    void logged(Level level, const QString& message, const QString& category, const std::optional<QString>&) override
    {
        // A plain message is stored with empty fields, so it can't pass for an entry that was
        // expected to carry them.
        entries.push_back({level, message, category, {}});
    }
    void fielded(Level level, const QString& message, const QString& category,
                 const QMap<QString, QString>& fields) override
    {
        entries.push_back({level, message, category, fields});
    }
    void evented(const QString&, const QString&) override {}

    std::vector<Entry> entries;
};

const ThreadConcern flaggedConcern{QStringLiteral("t-1"), QStringLiteral("Says \"waiting\" but it's done"),
                            QStringLiteral("Action owed"), QStringLiteral("waiting"), QStringLiteral("unset")};
// The log service alone keeps a concern: nothing of it is printed, with or without the service.
TEST(ThreadConcernTest, AConcernIsShippedOnlyWhenTheRemoteLogIsInstalledAndNeverPrinted)
{
    for (const bool installed : {false, true}) {
        SCOPED_TRACE(installed ? "remote log installed" : "no remote log");
        // The recorder exists in both passes; in the pass without installation its list must stay
        // empty.
        const auto remote = std::make_shared<RecordingRemoteLog>();
        RemoteLog::install(installed ? remote : nullptr);
        OutputCapture output;
        flaggedConcern.record();
        // Uninstalled before the checks, so the recorder is no longer the shared log whatever they
        // find.
        RemoteLog::install(nullptr);

        EXPECT_TRUE(output.lines().isEmpty()) << qPrintable(output.lines().join(u'\n'));
        // The sentence stays the entry's message; where the Thread stood goes in its fields.
        const std::vector<RecordingRemoteLog::Entry> shipped{
            {RemoteLog::Level::warning, QStringLiteral("User flagged a concern about a Thread"),
             QStringLiteral("ThreadFeedback"),
             {{"threadId", "t-1"}, {"concern", "Says \"waiting\" but it's done"}, {"group", "Action owed"},
              {"pipelineState", "waiting"}, {"userStatus", "unset"}}}};
        EXPECT_EQ(remote->entries, installed ? shipped : std::vector<RecordingRemoteLog::Entry>{});
    }
}

} // namespace
