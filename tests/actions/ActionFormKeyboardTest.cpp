// Typing into an action's form while it saves itself: the field keeps the keyboard, the caret and
// every key, and no key typed after a save reaches the final control.

#include "ActionSurfaceFixture.h"

#include "actions/views/ActionFieldRow.h"
#include "actions/views/ActionFieldsView.h"
#include "actions/views/ActionPreviewView.h"
#include "actions/views/ActionSurfaceView.h"
#include "tasks/views/PlanStepView.h"
#include "ui/PlanButtons.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QTest>

namespace keldra {
namespace {

using test::waitUntil;

class ActionFormKeyboardTest : public test::ActionSurfaceFixture {
protected:
    std::unique_ptr<ActionSurfaceView> shownSurface(ActionSurfaceViewModel& model)
    {
        auto view = std::make_unique<ActionSurfaceView>(
            model, [](const QUrl&) {}, [] {}, [] {}, [] {}, [](const QString&) {}, false,
            PlanStepView::emailDraftingStep(PlanStepModel::Dependencies{backend.sharedClient(), nullptr}));
        view->resize(560, 720);
        view->show();
        view->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
        return view;
    }

    // Keys as the user types them: to the window, which hands them to whatever has the focus.
    static void typeKeys(QWidget& window, const char* keys)
    {
        for (const char* key = keys; *key; ++key)
            QTest::keyClick(window.windowHandle(), *key);
    }

    // Lets the debounce run out and waits until the saves so far have all come back.
    void saveAndWait(const ActionSurfaceViewModel& model, std::size_t saves)
    {
        sleep.advance(ActionSurfaceViewModel::defaultDebounce);
        ASSERT_TRUE(waitUntil([&] { return countOf("PATCH", actionsPath) == saves && !model.isSaving(); }));
    }

    std::vector<nlohmann::json> savedValues(const char* key) const
    {
        std::vector<nlohmann::json> values;
        for (const nlohmann::json& body : bodies("PATCH", actionsPath))
            values.push_back(body["inputs"][key]);
        return values;
    }

    std::size_t finalControlRequests() const
    {
        const std::string path = actionsPath;
        return countOf("POST", path + "/confirm") + countOf("POST", path + "/execute");
    }
};

// The field's editor is still the one typed into, holds the focus, and shows the text and caret.
void expectTyping(const QPointer<QLineEdit>& field, const QString& text, int caret)
{
    ASSERT_TRUE(field) << "the editor was made again";
    EXPECT_EQ(QApplication::focusWidget(), field.data());
    EXPECT_EQ(field->text(), text);
    EXPECT_EQ(field->cursorPosition(), caret);
}

TEST_F(ActionFormKeyboardTest, TypingAcrossSavesKeepsTheFocusTheCaretAndEveryKey)
{
    struct Case {
        const char* action;
        const char* field;
    };
    // A calendar event that needs no confirmation, so that a stray key on its final control would
    // create it at once, and a confirmed one, whose edit brings up a notice over the form.
    for (const Case& c : {Case{"act-ready", "title"}, Case{"act-confirmed", "title"}}) {
        SCOPED_TRACE(testing::Message() << c.action << " " << c.field);
        backend.server().clearRequests();
        auto model = loaded(c.action);
        auto view = shownSurface(*model);
        auto* preview = qobject_cast<ActionPreviewView*>(view->content());
        ASSERT_NE(preview, nullptr);
        const QString key = QString::fromLatin1(c.field);
        ActionFieldRow* row = preview->fieldsView()->row(key);
        ASSERT_NE(row, nullptr);
        const QPointer<QLineEdit> field = row->findChild<QLineEdit*>(QStringLiteral("field-text-") + key);
        ASSERT_NE(field, nullptr);
        field->setFocus();
        ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));

        QTest::keyClick(view->windowHandle(), Qt::Key_A, Qt::ControlModifier);
        QStringList shown;
        QObject::connect(field, &QLineEdit::textChanged, view.get(),
                         [&shown](const QString& text) { shown << text; });
        typeKeys(*view, "abc");
        QTest::keyClick(view->windowHandle(), Qt::Key_Left);

        // A key typed while the save is out stays, and its reply does not take it back.
        devserver::Fault slow;
        slow.delay = std::chrono::milliseconds(500);
        backend.server().failNext("PATCH", actionsPath, slow);
        sleep.advance(ActionSurfaceViewModel::defaultDebounce);
        ASSERT_TRUE(waitUntil([&] { return model->isSaving(); }));
        typeKeys(*view, "x");
        ASSERT_TRUE(waitUntil([&] { return countOf("PATCH", actionsPath) == 1 && !model->isSaving(); }));
        ASSERT_NO_FATAL_FAILURE(expectTyping(field, QStringLiteral("abxc"), 3));

        saveAndWait(*model, 2);
        ASSERT_NO_FATAL_FAILURE(expectTyping(field, QStringLiteral("abxc"), 3));
        typeKeys(*view, " y ");
        ASSERT_NO_FATAL_FAILURE(expectTyping(field, QStringLiteral("abx y c"), 6));
        saveAndWait(*model, 3);
        ASSERT_NO_FATAL_FAILURE(expectTyping(field, QStringLiteral("abx y c"), 6));
        typeKeys(*view, " ");
        ASSERT_NO_FATAL_FAILURE(expectTyping(field, QStringLiteral("abx y  c"), 7));

        // The field never showed an older value on the way.
        EXPECT_EQ(shown, QStringList({"a", "ab", "abc", "abxc", "abx c", "abx yc", "abx y c", "abx y  c"}));
        EXPECT_FALSE(preview->finalButton()->hasFocus());
        EXPECT_EQ(model->status(), ActionSurfaceViewModel::Status::ready);
        EXPECT_FALSE(model->result().has_value());

        // Leaving saves the last key too.
        view.reset();
        ASSERT_TRUE(waitUntil([&] { return !model->hasSaveTask(); }));
        EXPECT_EQ(savedValues(c.field), (std::vector<nlohmann::json>{"abc", "abxc", "abx y c", "abx y  c"}));
        EXPECT_EQ(finalControlRequests(), 0u);
    }
}

} // namespace
} // namespace keldra
