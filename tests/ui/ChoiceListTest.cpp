// The pick among suggested options: rows made anew on every pick keep the keyboard's place.

#include "ui/ChoiceList.h"

#include <QApplication>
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

TEST(ChoiceListTest, ThePickedRowKeepsTheFocusWhenTheRowsAreMadeAgain)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    std::vector<QString> picks;
    auto* list = new ChoiceList({QStringLiteral("Thinking"), QStringLiteral("In your own words"), QStringLiteral("Say it")},
                                false, [&picks](const QString& id) { picks.push_back(id); }, [](const QString&) {}, &window);
    column->addWidget(list);
    list->setState(stances(), false, std::nullopt, QString());
    window.show();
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

} // namespace
} // namespace keldra
