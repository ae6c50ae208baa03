// The notice line, the messages under a preview and the item that presents an email intent panel.

#include "ActionSurfaceFixture.h"

#include "actions/EmailIntentPresentation.h"
#include "actions/views/ActionMessages.h"
#include "actions/views/ActionNoticeLine.h"
#include "support/Screenshot.h"
#include "ui/Palette.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QVBoxLayout>

namespace keldra {
namespace {

using test::runTask;

// Lays the widget out at a fixed width, as a column of the surface would.
void layOut(QWidget& page, int width)
{
    // The width is fixed first because the height of wrapped text depends on it. Sizing again
    // after the events have run picks up the heights that the labels need at their final width.
    page.setFixedWidth(width);
    page.adjustSize();
    page.show();
    QApplication::processEvents();
    page.adjustSize();
}

// WindowText is the palette role that a QLabel draws its text with.
QColor textColour(const QLabel& label)
{
    return label.palette().color(QPalette::WindowText);
}

class ActionMessagesTest : public test::ActionSurfaceFixture {};

TEST_F(ActionMessagesTest, ALongNoticeWrapsUnderItsSymbolLine)
{
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    // Without margins the line gets the full 220 pixels, narrow enough for this text to need
    // several lines.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* line = new ActionNoticeLine(QStringLiteral("The preview changed. Review it again before confirming. "
                                                     "Nothing is sent until you press the button below."),
                                      &page);
    layout->addWidget(line);
    layOut(page, 220);

    const QLabel& text = *line->textLabel();
    const int lineHeight = QFontMetrics(text.font()).height();
    // Two line heights or more prove that the text wrapped. The next check compares with the
    // height needed at the actual width, so no line is cut off.
    EXPECT_GE(text.height(), 2 * lineHeight);
    EXPECT_GE(text.height(), text.heightForWidth(text.width()));
    // The symbol is level with the first line, whatever the number of lines.
    const QRect symbol(line->symbolLabel()->mapTo(line, QPoint(0, 0)), line->symbolLabel()->size());
    // The symbol's rectangle is mapped into the line's coordinates, so it can be compared with the
    // text's position. Its centre must fall within the first line height, which centring it on the
    // whole text would miss.
    EXPECT_GE(symbol.center().y(), text.y());
    EXPECT_LT(symbol.center().y(), text.y() + lineHeight);
    EXPECT_LT(symbol.right(), text.x());
    EXPECT_EQ(test::hex(textColour(text)), test::hex(Palette::secondaryLabel()));
}

// Takes one set of widgets from no message to two and back to none, so it covers updates of an
// existing view, not just its first state.
TEST_F(ActionMessagesTest, NoticeThenErrorFollowTheModel)
{
    auto model = loaded("act-confirmed");
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* messages = new ActionMessages(*model, &page);
    layout->addWidget(messages);
    layOut(page, 360);
    // With neither a notice nor an error the whole block is hidden, not just its two parts.
    EXPECT_FALSE(messages->isVisible());

    // A material edit of a confirmed preview brings the notice; a save that cannot reach the
    // backend then brings the error.
    model->update(QStringLiteral("title"), ActionJSON::string(QStringLiteral("Budget review, moved")));
    // Remembered before unplugging, so that the client can be pointed back to the same server
    // later.
    const QString base = QString::fromStdString(backend.server().baseURL());
    unplug();
    runTask(model->saveNow());
    // The messages have just appeared, so the page is laid out again before their positions are
    // compared.
    layOut(page, 360);
    // These assertions guard the dereferences of both optionals below.
    ASSERT_TRUE(model->notice());
    ASSERT_TRUE(model->errorMessage());
    auto* notice = page.findChild<ActionNoticeLine*>(QStringLiteral("preview-notice"));
    auto* error = page.findChild<QLabel*>(QStringLiteral("preview-error"));
    ASSERT_TRUE(notice && error);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(notice->text(), *model->notice());
    EXPECT_EQ(error->text(), *model->errorMessage());
    EXPECT_LT(notice->y(), error->y());
    EXPECT_EQ(test::hex(textColour(*error)), test::hex(Palette::red()));

    // Both go once the model drops them.
    backend.pointAt(QUrl(base));
    // A load that succeeds clears both texts, and the same widgets must then hide again.
    runTask(model->load());
    EXPECT_FALSE(model->notice());
    EXPECT_FALSE(model->errorMessage());
    EXPECT_FALSE(notice->isVisible());
    EXPECT_FALSE(error->isVisible());
    EXPECT_FALSE(messages->isVisible());
}

// The identity is the task's id followed directly by the action's id, or the task's id alone when
// there is no action: task-demo-actions and act-review give task-demo-actionsact-review.
TEST_F(ActionMessagesTest, PresentationsOfOneActionShareTheirIdentity)
{
    struct Case {
        std::optional<QString> firstAction;
        std::optional<QString> secondAction;
        QString identity;
        bool same;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("act-review"), QStringLiteral("act-review"), QStringLiteral("task-demo-actionsact-review"), true},
        {std::nullopt, std::nullopt, QStringLiteral("task-demo-actions"), true},
        {QStringLiteral("act-review"), QStringLiteral("act-fill"), QStringLiteral("task-demo-actionsact-review"), false},
        {std::nullopt, QStringLiteral("act-fill"), QStringLiteral("task-demo-actions"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identity.toStdString());
        const EmailIntentPresentation first{std::shared_ptr<ActionSurfaceViewModel>(makeModel(c.firstAction))};
        const EmailIntentPresentation second{std::shared_ptr<ActionSurfaceViewModel>(makeModel(c.secondAction))};
        // Two separate models each time, so an equal result can't come from comparing pointers; it
        // must rest on the identity.
        EXPECT_NE(first.model, second.model);
        EXPECT_EQ(first.id(), c.identity);
        EXPECT_EQ(first == second, c.same);
    }
}

} // namespace
} // namespace keldra
