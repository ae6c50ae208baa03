/*
 * Drives the setup page of the settings in a real window and follows its two ways of saving.
 * Return in the package field updates the shared store and its file, which are checked without
 * waiting. The budget is loaded first, stepped up, sent by its own button and awaited.
 */
#include "support/MainWindowFixture.h"

#include "app/Navigation.h"
#include "notebooks/NotebookAgentBudgetSetting.h"
#include "notebooks/NotebookSetupStore.h"
#include "notebooks/views/NotebookAgentBudgetCard.h"
#include "notebooks/views/NotebookSetupSettingsView.h"
#include "ui/ValueStepper.h"

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace keldra::test {
namespace {

using SetupSettingsWindowTest = MainWindowFixture;

// Settings, then Setup, as the user gets there; the page saves the setup and the budget.
TEST_F(SetupSettingsWindowTest, TheSetupPageSavesTheSetupAndTheBudget)
{
    ASSERT_TRUE(signInThroughModel(QStringLiteral("demo-user")));
    showRoot();
    app().navigation().openSettings();
    auto* setupRow = root->findChild<QAbstractButton*>(QStringLiteral("settings.section.setup"));
    ASSERT_TRUE(setupRow);
    setupRow->click();
    auto* page = root->findChild<NotebookSetupSettingsView*>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->objectName(), "settings.pane.setup");
    NotebookAgentBudgetSetting& budget = page->budgetCard()->setting();
    // The expected 2.5 is one step up from the loaded amount, so the stepper must not be clicked
    // before loading ends.
    ASSERT_TRUE(waitUntil([&] { return budget.loaded(); }));

    QLineEdit* package = page->packageField();
    package->setText(QStringLiteral("polars"));
    QTest::keyClick(package, Qt::Key_Return);
    NotebookSetupStore& store = NotebookSetupStore::shared();
    EXPECT_EQ(store.setup().packages, QStringList{"polars"});
    ASSERT_TRUE(store.scope());
    QFile saved(NotebookSetupStore::setupFileURL(*store.scope()));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("\"polars\""));

    page->budgetCard()->usdStepper()->upButton()->click();
    page->budgetCard()->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return budget.saved().usd == 2.5; }));
    const auto patches = server->requests("PATCH", "/api/private/mobile/settings");
    ASSERT_EQ(patches.size(), 1u);
    // Both limits travel in one body: the untouched 15 minutes go along with the changed 2.5.
    EXPECT_EQ(patches[0].body, R"({"notebookAgentBudget":{"usd":2.5,"minutes":15.0}})");
    // The store is shared across the process, so the package is taken out again and later tests
    // don't find it.
    store.removePackage(QStringLiteral("polars"));
}

} // namespace
} // namespace keldra::test
