// The pick among suggested options: rows made anew on every pick keep the keyboard's place.

#include "ui/ChoiceList.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace keldra {
namespace {

std::vector<ChoiceOption> stances()
{
    return {{QStringLiteral("direct"), QStringLiteral("Direct"), QStringLiteral("Short")},
            {QStringLiteral("together"), QStringLiteral("Collaborative"), QStringLiteral("Agree the next step")}};
}

QPushButton* focusedRow()
{
    auto* row = qobject_cast<QPushButton*>(QApplication::focusWidget());
    return row && row->isVisible() ? row : nullptr;
}

// Records the keys that reach the window from the list inside it.
class KeyCatcher : public QObject {
public:
    explicit KeyCatcher(std::vector<int>& keys)
        : keys_(keys)
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            keys_.push_back(static_cast<QKeyEvent*>(event)->key());
        return false;
    }

private:
    std::vector<int>& keys_;
};

// A list of the two stances in a window of its own, recording the picks it reports.
class ChoiceListTest : public ::testing::Test {
protected:
    ChoiceListTest()
    {
        auto* column = new QVBoxLayout(&window);
        column->addWidget(list);
    }

    void show(std::optional<QString> picked)
    {
        list->setState(stances(), false, std::move(picked), QString());
        window.show();
    }

    QWidget window;
    std::vector<QString> picks;
    ChoiceList* list = new ChoiceList({QStringLiteral("Thinking"), QStringLiteral("In your own words"), QStringLiteral("Say it")},
                                      false, [this](const QString& id) { picks.push_back(id); }, [](const QString&) {}, &window);
};

TEST_F(ChoiceListTest, ThePickedRowKeepsTheFocusWhenTheRowsAreMadeAgain)
{
    show(std::nullopt);
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();

    QPushButton* collaborative = list->findChildren<QPushButton*>(QStringLiteral("stance-option")).at(1);
    collaborative->setFocus();
    collaborative->click();
    EXPECT_EQ(picks, std::vector<QString>{QStringLiteral("together")});
    ASSERT_TRUE(focusedRow()) << "the focus left the list";
    EXPECT_EQ(focusedRow()->accessibleName(), "Collaborative");

    // The caller's answer with the pick leaves it there too.
    list->setState(stances(), false, QStringLiteral("together"), QString());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(focusedRow());
    EXPECT_EQ(focusedRow()->accessibleName(), "Collaborative");
}

// The list takes no keys of its own: an arrow on the picked row neither moves nor saves the pick,
// and reaches the view under the list.
TEST_F(ChoiceListTest, ArrowKeysPassToTheViewUnderTheList)
{
    std::vector<int> reached;
    KeyCatcher catcher(reached);
    window.installEventFilter(&catcher);
    show(QStringLiteral("direct"));
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();
    QPushButton* direct = list->findChildren<QPushButton*>(QStringLiteral("stance-option")).at(0);
    direct->setFocus();
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Right, Qt::Key_Up, Qt::Key_Left}) {
        SCOPED_TRACE(key);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &press);
        EXPECT_EQ(QApplication::focusWidget(), direct);
        EXPECT_TRUE(direct->isChecked());
    }
    EXPECT_TRUE(picks.empty());
    EXPECT_EQ(reached, (std::vector<int>{Qt::Key_Down, Qt::Key_Right, Qt::Key_Up, Qt::Key_Left}));
}

// Assistive tools see the choices as buttons, the chosen one selected, and their toggle picks as a
// click does.
TEST_F(ChoiceListTest, RowsReadAsSelectableButtonsWhoseToggleChooses)
{
    show(QStringLiteral("direct"));
    QCoreApplication::processEvents();

    const auto shown = [&] {
        std::vector<std::pair<QString, bool>> rows;
        for (QPushButton* row : list->findChildren<QPushButton*>()) {
            QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(row);
            if (!row->isVisible() || !reading)
                continue;
            EXPECT_EQ(reading->role(), QAccessible::Button) << row->accessibleName().toStdString();
            rows.emplace_back(reading->text(QAccessible::Name), bool(reading->state().selected));
        }
        return rows;
    };
    const auto toggle = [&](const QString& name) {
        for (QPushButton* row : list->findChildren<QPushButton*>()) {
            if (row->isVisible() && row->accessibleName() == name) {
                QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(row)->actionInterface();
                ASSERT_TRUE(actions && actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
                actions->doAction(QAccessibleActionInterface::toggleAction());
                return;
            }
        }
        FAIL() << "no row " << name.toStdString();
    };
    using Rows = std::vector<std::pair<QString, bool>>;
    EXPECT_EQ(shown(), (Rows{{"Direct", true}, {"Collaborative", false}, {"In your own words", false}}));

    toggle(QStringLiteral("Collaborative"));
    EXPECT_EQ(picks, std::vector<QString>{QStringLiteral("together")});
    EXPECT_EQ(shown(), (Rows{{"Direct", false}, {"Collaborative", true}, {"In your own words", false}}));

    toggle(QStringLiteral("In your own words"));
    EXPECT_EQ(picks, (std::vector<QString>{QStringLiteral("together"), QString()}));
    EXPECT_EQ(shown(), (Rows{{"Direct", false}, {"Collaborative", false}, {"In your own words", true}}));
    EXPECT_TRUE(list->ownWordsField()->isVisible());

    // A click on the chosen row still clears it.
    list->setState(stances(), false, QStringLiteral("direct"), QString());
    QCoreApplication::processEvents();
    for (QPushButton* row : list->findChildren<QPushButton*>(QStringLiteral("stance-option"))) {
        if (row->isVisible() && row->isChecked())
            row->click();
    }
    EXPECT_EQ(picks.back(), QString());
    EXPECT_EQ(picks.size(), 3u);
}

} // namespace
} // namespace keldra
