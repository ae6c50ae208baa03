/*
 * Checks how list rows select several items, what their context menu offers, and how trashing a
 * selection is confirmed. The fixture plays the list screen: it owns the items, the selected ids
 * and the current id, and records each call the rows make. Rows work on the one selection through
 * a binding, so a click on one row changes what the others show. Trashing takes two steps: the
 * menu only asks for confirmation, and the confirmation dialog then empties the selection and
 * hands over the ids it held.
 */
#include "support/RunTask.h"
#include "support/Screenshot.h"
#include "support/WorkspaceItems.h"
#include "ui/Appearance.h"
#include "ui/Labels.h"
#include "ui/MacBulkTrashConfirmModifier.h"
#include "ui/MacMultiSelectRowModifier.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace keldra {
namespace {

struct Item {
    QString id;
    bool isFavorite = false;
};

// A list screen: six items, one row each, the selection and the calls the rows make.
class MultiSelectScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only item-2 starts as a favourite; the menu test builds on that.
        for (int i = 1; i <= 6; ++i)
            items_.push_back({QString("item-%1").arg(i), i == 2});
        auto* layout = new QVBoxLayout(&list_);
        for (const Item& item : items_) {
            auto* content = Labels::plainText("title", QFont(), nullptr);
            content->setText(item.id);
            // A click on one row can change the highlight of others, so the binding carries
            // refresh() along with the set. The callbacks come in the order open, favourite, move,
            // confirm trash and fill the one-item menu.
            auto* row = new MacMultiSelectRowModifier(content, item, Binding<QSet<QString>>::to(selection_, [this] { refresh(); }),
                items_, currentId_, {test::workspace("w1", "Launch"), test::workspace("w2", "Hiring")},
                {[this, id = item.id] { opened_.push_back(id); }, [this](const QString& id) { favorites_.push_back(id); },
                    [this](const QString& id, const std::optional<QString>& w) { moves_.push_back({id, w}); },
                    [this] { ++trashConfirms_; }, [](QMenu& menu) { menu.addAction("Rename"); }});
            rows_.push_back(row);
            layout->addWidget(row);
        }
        list_.resize(300, 500);
    }

    // Asking for a repaint is enough, because the rows look up the selection through their
    // binding. Tests can therefore assign selection_ directly and query a row right after.
    void refresh()
    {
        for (MacMultiSelectRowModifier* row : rows_)
            row->update();
    }

    // Unlike the selection, the current id reaches the rows only by a call, so changing currentId_
    // alone would leave them with the old one.
    void setCurrent(std::optional<QString> id)
    {
        currentId_ = std::move(id);
        for (MacMultiSelectRowModifier* row : rows_)
            row->setCurrentId(currentId_);
    }

    // Takes a zero-based row, so click(4) is a click on item-5. Press and release are sent
    // directly and handled before this returns.
    void click(int index, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget& row = *rows_[std::size_t(index)];
        const QPointF corner(1, 1); // the card's corner counts too
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // A release reports the buttons still held after it, hence none, while the press
            // already includes the left one.
            QMouseEvent event(type, corner, row.mapToGlobal(corner), Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, modifiers);
            QApplication::sendEvent(&row, &event);
        }
    }

    // Builds the menu without opening it, since an open menu would wait for the user. Separators
    // have no text to compare and are written as "-".
    QStringList menuTexts(int index)
    {
        QMenu menu;
        rows_[std::size_t(index)]->buildContextMenu(menu);
        QStringList texts;
        for (QAction* action : menu.actions())
            texts << (action->isSeparator() ? QString("-") : action->text());
        return texts;
    }

    // Returns null if no action has the name; submenus are not searched.
    QAction* menuAction(QMenu& menu, const QString& objectName)
    {
        for (QAction* action : menu.actions())
            if (action->objectName() == objectName)
                return action;
        return nullptr;
    }

    // Takes the numbers in the ids, which are one more than the row index: ids({1, 4}) stands for
    // rows 0 and 3.
    QSet<QString> ids(std::initializer_list<int> numbers)
    {
        QSet<QString> result;
        for (int n : numbers)
            result.insert(QString("item-%1").arg(n));
        return result;
    }

    std::vector<Item> items_;
    QSet<QString> selection_;
    std::optional<QString> currentId_;
    // Owns the rows once the layout has taken them in. It is declared after the items and the
    // selection, so the rows are destroyed before the set their bindings refer to.
    QWidget list_;
    // Not owned here: the list deletes them as its children.
    std::vector<MacMultiSelectRowModifier*> rows_;
    QStringList opened_;
    QStringList favorites_;
    // The id and its new workspace, where an empty optional means that the item was taken out of
    // any workspace.
    std::vector<std::pair<QString, std::optional<QString>>> moves_;
    int trashConfirms_ = 0;
};

TEST_F(MultiSelectScreen, ControlClickTogglesWithoutOpeningAndWinsOverShift)
{
    click(0, Qt::ControlModifier);
    // With both keys held, a range from item-1 would have added 2 and 3 as well. Only item-4 may
    // join.
    click(3, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(selection_, ids({1, 4}));
    click(0, Qt::ControlModifier);
    EXPECT_EQ(selection_, ids({4}));
    EXPECT_TRUE(opened_.isEmpty());
}

TEST_F(MultiSelectScreen, ShiftClickSelectsFromTheAnchorInEitherDirection)
{
    setCurrent("item-2");
    click(4, Qt::ShiftModifier);
    EXPECT_EQ(selection_, ids({2, 3, 4, 5}));
    EXPECT_TRUE(opened_.isEmpty());

    // The current item is still item-2, yet the range runs from item-5 down to the clicked item-2.
    // A selected item is therefore taken as the anchor before the current one, which would have
    // given item-2 alone.
    selection_ = ids({5});
    click(1, Qt::ShiftModifier);
    EXPECT_EQ(selection_, ids({2, 3, 4, 5}));
}

TEST_F(MultiSelectScreen, ShiftClickWithoutAnAnchorOrWithALostAnchorOpens)
{
    click(2, Qt::ShiftModifier);
    EXPECT_TRUE(selection_.isEmpty());
    EXPECT_EQ(opened_, QStringList{"item-3"});

    // No row has this id, so there is no range to take. The clicked item replaces the stale
    // selection and opens, whereas the click without any anchor above left the selection empty.
    selection_ = {"gone"};
    click(4, Qt::ShiftModifier);
    EXPECT_EQ(selection_, ids({5}));
    EXPECT_EQ(opened_, (QStringList{"item-3", "item-5"}));
}

TEST_F(MultiSelectScreen, PlainClickClearsTheSelectionAndOpensOnce)
{
    selection_ = ids({1, 2, 3});
    click(5);
    EXPECT_TRUE(selection_.isEmpty());
    // The click sends two events, a press and a release, but must open the item a single time.
    EXPECT_EQ(opened_, QStringList{"item-6"});
}

TEST_F(MultiSelectScreen, CurrentOrSelectedRowsAreHighlighted)
{
    setCurrent("item-1");
    selection_ = ids({3});
    // Being current is enough for the highlight but does not make the row selected; item-3 is
    // highlighted for the other reason.
    EXPECT_TRUE(rows_[0]->isHighlighted());
    EXPECT_FALSE(rows_[0]->isSelected());
    EXPECT_TRUE(rows_[2]->isHighlighted());
    EXPECT_FALSE(rows_[1]->isHighlighted());
}

TEST_F(MultiSelectScreen, MenusOfferTheOneItemMenuUnlessTheRowIsInASelectionOfTwoOrMore)
{
    selection_ = ids({1});
    EXPECT_EQ(menuTexts(0), QStringList{"Rename"});
    selection_ = ids({1, 3, 4});
    // Item-2 lies outside the selection of three, so its menu is about itself alone, and building
    // it must leave the selection as it was.
    EXPECT_EQ(menuTexts(1), QStringList{"Rename"});
    EXPECT_EQ(selection_, ids({1, 3, 4}));
    EXPECT_EQ(menuTexts(0), (QStringList{"Favorite 3 Items", "Set Workspace", "-", "Trash 3 Items"}));

    selection_ = ids({2});
    // Indexes 2 and 3 are item-3 and item-4. Together with item-2, a favourite from the start, the
    // whole selection is now favourite and the entry turns into its opposite.
    items_[2].isFavorite = items_[3].isFavorite = true;
    // The rows are given the changed items again, because the menu's wording depends on their
    // favourite state.
    for (MacMultiSelectRowModifier* row : rows_)
        row->setAllItems(MacMultiSelectRowModifier::entries(items_));
    selection_ = ids({2, 3, 4});
    EXPECT_EQ(menuTexts(1).first(), "Unfavorite 3 Items");
}

TEST_F(MultiSelectScreen, SelectionMenuActsOnEverySelectedId)
{
    selection_ = ids({1, 2, 5});
    QMenu menu;
    rows_[0]->buildContextMenu(menu);
    menuAction(menu, "multi-select-favorite")->trigger();
    // A set has no order to rely on, so the ids are compared as sets. The count after it catches
    // an id reported twice, which a set would hide.
    EXPECT_EQ(QSet<QString>(favorites_.begin(), favorites_.end()), selection_);
    EXPECT_EQ(favorites_.size(), 3);

    // Index 1 is the workspace entry, after the favourite one.
    QMenu* submenu = menu.actions()[1]->menu();
    ASSERT_NE(submenu, nullptr);
    QStringList entries;
    for (QAction* action : submenu->actions())
        entries << (action->isSeparator() ? QString("-") : action->text());
    EXPECT_EQ(entries, (QStringList{"No Workspace", "-", "Launch", "Hiring"}));
    // Entry 3 is Hiring, entry 0 is no workspace. Three selected ids moved twice make six calls:
    // the first three go to w2, the last three to none.
    submenu->actions()[3]->trigger();
    submenu->actions()[0]->trigger();
    ASSERT_EQ(moves_.size(), 6u);
    EXPECT_EQ(moves_[0].second, QString("w2"));
    EXPECT_EQ(moves_[5].second, std::nullopt);

    // Trashing is destructive: its symbol is red.
    QAction* trash = menuAction(menu, "multi-select-trash");
    EXPECT_EQ(trash->icon().pixmap(QSize(14, 14)).toImage(),
              Symbols::icon(QStringLiteral("trash"), 14, Palette::red()).pixmap(QSize(14, 14)).toImage());
    trash->trigger();
    EXPECT_EQ(trashConfirms_, 1);
    // The selection has to outlast the menu entry, since the confirmation takes the ids to delete
    // from it.
    EXPECT_EQ(selection_, ids({1, 2, 5}));
}

TEST_F(MultiSelectScreen, ConfirmingTrashEmptiesTheSelectionAndDeletesTheIdsTakenBefore)
{
    bool presented = false;
    std::optional<QSet<QString>> deleted;
    MacBulkTrashConfirmModifier confirm(&list_, Binding<bool>::to(presented), Binding<QSet<QString>>::to(selection_),
        [&](QSet<QString> trashed) -> QCoro::Task<void> {
            deleted = trashed;
            co_return;
        });

    selection_ = ids({1, 2, 3, 4});
    presented = true;
    // The flag is a plain variable that tells nobody of its change, so the dialog appears on this
    // call. It counts the items selected by then.
    confirm.refresh();
    ASSERT_NE(confirm.dialog(), nullptr);
    EXPECT_EQ(confirm.dialog()->text(), "Move 4 Items to Trash?");
    EXPECT_EQ(confirm.dialog()->informativeText(), "4 items will be moved to the trash.");
    auto* trash = confirm.dialog()->findChild<QPushButton*>("bulk-trash-confirm-trash");
    ASSERT_NE(trash, nullptr);
    EXPECT_EQ(trash->text(), "Trash 4 Items");
    trash->click();
    EXPECT_TRUE(selection_.isEmpty());
    EXPECT_FALSE(presented);
    EXPECT_EQ(confirm.dialog(), nullptr);
    // The deletion is a coroutine and may finish after the click returns, so it is waited for. It
    // must have got the four ids although the selection is already empty.
    ASSERT_TRUE(test::waitUntil([&] { return deleted.has_value(); }));
    EXPECT_EQ(*deleted, ids({1, 2, 3, 4}));
}

TEST_F(MultiSelectScreen, CancelLeavesTheSelection)
{
    bool presented = true;
    int deletes = 0;
    MacBulkTrashConfirmModifier confirm(&list_, Binding<bool>::to(presented), Binding<QSet<QString>>::to(selection_),
        [&](QSet<QString>) -> QCoro::Task<void> {
            ++deletes;
            co_return;
        });
    selection_ = ids({1, 2});
    confirm.refresh();
    confirm.dialog()->findChild<QPushButton*>("bulk-trash-confirm-cancel")->click();
    EXPECT_EQ(selection_, ids({1, 2}));
    EXPECT_FALSE(presented);
    // Closing the dialog resets the flag on this path too, but the deletion is never started.
    EXPECT_EQ(deletes, 0);
}

TEST_F(MultiSelectScreen, Screenshots)
{
    setCurrent("item-1");
    selection_ = ids({3, 4});
    test::LightAndDark shots;
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        list_.setAutoFillBackground(true);
        shots.of(dark) = test::takeScreenshot(list_, dark ? "multi-select-rows-dark" : "multi-select-rows-light");
    }
    EXPECT_TRUE(test::drawnInLightAndDark(shots));
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra
