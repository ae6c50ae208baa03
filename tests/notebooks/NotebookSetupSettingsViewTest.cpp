/*
 * Drives the notebook settings page through its own buttons and fields, then compares the labels
 * it shows with the state of the store behind it. The fixture gives each test a fresh store, a
 * scripted folder chooser and a page built without a client. Input goes from a click or key press
 * through the page into the store, and the rows and the problem label are read back straight
 * after, with no waiting in between. Two tests call only the page's static text and number
 * helpers. The last builds a second page on the same store with a test client and takes pictures
 * of it.
 */
#include "codebase/CodebasePicking.h"
#include "notebooks/NotebookAgentBudgetSetting.h"
#include "notebooks/NotebookSetupStore.h"
#include "notebooks/views/NotebookAgentBudgetCard.h"
#include "notebooks/views/NotebookSetupSettingsView.h"
#include "support/RunTask.h"
#include "support/Screenshot.h"
#include "support/TestBackend.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <limits>

namespace keldra {
namespace {

using test::isBlank;
using test::takeScreenshot;

// Answers the folder chooser with the paths queued, then as a cancel.
class QueuedPicker : public CodebasePicking {
public:
    // The message is recorded before the queue is looked at, so cancelled calls are recorded too.
    std::optional<QString> chooseFolder(const QString& message) override
    {
        messages.push_back(message);
        // front() on an empty deque is undefined, so running out of answers has to be handled
        // first.
        if (answers.empty())
            return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<QString> chooseProgram(const QString&) override { return std::nullopt; }

    // Entries are optional so that a cancel can stand anywhere among the paths, not just after the
    // last one.
    std::deque<std::optional<QString>> answers;
    QStringList messages;
};

class NotebookSetupSettingsViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        picker = std::make_shared<QueuedPicker>();
        page = std::make_unique<NotebookSetupSettingsView>(nullptr, store, picker);
        page->resize(600, 1400);
        page->show();
    }

    // The rows of a list as the page shows them now.
    // The texts of a list's rows as the page shows them now, one a line.
    std::string shown(const char* objectName) const
    {
        // findChildren also returns hidden labels and those still waiting for deleteLater. The
        // exact comparisons therefore hold only if a removed row has left the page's object tree
        // by the time the click returns.
        QStringList texts;
        for (const QLabel* label : page->findChildren<QLabel*>(QLatin1String(objectName)))
            texts << label->text();
        return texts.join('\n').toStdString();
    }
    // Text left in a hidden label counts as no problem. isHidden() tells whether the label itself
    // was hidden, whatever the state of its parents.
    QString problem() const { return page->problemLabel()->isHidden() ? QString() : page->problemLabel()->text(); }
    // Replaces the whole content instead of typing key by key. Without pressReturn nothing is
    // submitted, which leaves the button state to be checked.
    void type(QLineEdit* field, const QString& text, bool pressReturn)
    {
        field->setText(text);
        if (pressReturn)
            QTest::keyClick(field, Qt::Key_Return);
    }
    // The index counts matches in object tree order, as shown() does, so index 0 goes with its
    // first line. Past the end the result is null.
    QPushButton* button(const char* objectName, int index = 0) const
    {
        const auto buttons = page->findChildren<QPushButton*>(QLatin1String(objectName));
        return index < buttons.size() ? buttons[index] : nullptr;
    }

    // Members are destroyed in reverse order, so the page goes before the picker and the store it
    // was built with. Keep the page last.
    NotebookSetupStore store;
    std::shared_ptr<QueuedPicker> picker;
    std::unique_ptr<NotebookSetupSettingsView> page;
};

TEST_F(NotebookSetupSettingsViewTest, FoldersArePickedRenamedAndRemovedThroughTheStore)
{
    EXPECT_FALSE(page->findChild<QLabel*>("notebook-setup.folders.none")->isHidden());
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath("Lab Data") && QDir(root.path()).mkpath("raw"));
    // One answer for each of the three clicks below: a cancel, then two folders.
    picker->answers = {std::nullopt, root.filePath("Lab Data"), root.filePath("raw")};
    page->addFolderButton()->click();
    EXPECT_TRUE(store.setup().folders.isEmpty()) << "a cancelled chooser";
    EXPECT_EQ(picker->messages.value(0), "Choose a folder every notebook can read at /data");
    page->addFolderButton()->click();
    page->addFolderButton()->click();
    // The space in "Lab Data" becomes an underscore in the name under /data.
    EXPECT_EQ(shown("notebook-setup.folder.name"), "/data/Lab_Data\n/data/raw");
    EXPECT_TRUE(page->findChild<QLabel*>("notebook-setup.folders.none")->isHidden());

    // One rename at a time: starting another drops the first unapplied.
    button("notebook-setup.folder.renameButton", 0)->click();
    auto* field = page->findChild<QLineEdit*>("notebook-setup.folder.rename");
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), "Lab_Data");
    QTest::keyClicks(field, "x");
    button("notebook-setup.folder.renameButton", 1)->click();
    // Looked up again because the second click ends the first rename, so the old pointer may no
    // longer be valid.
    field = page->findChild<QLineEdit*>("notebook-setup.folder.rename");
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), "raw");
    field->selectAll();
    // "lab data" becomes "lab_data", which differs from the existing "Lab_Data" only in case. That
    // counts as taken, so the name gets "-2".
    QTest::keyClicks(field, "lab data");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(shown("notebook-setup.folder.name"), "/data/Lab_Data\n/data/lab_data-2");
    EXPECT_EQ(page->findChild<QLineEdit*>("notebook-setup.folder.rename"), nullptr);

    // Deleted on disk while still listed: the folder keeps its row, and its location line reports
    // the loss once the other row is removed.
    ASSERT_TRUE(QDir(root.filePath("raw")).removeRecursively());
    button("notebook-setup.folder.remove", 0)->click();
    EXPECT_EQ(shown("notebook-setup.folder.name"), "/data/lab_data-2");
    EXPECT_TRUE(QString::fromStdString(shown("notebook-setup.folder.location")).endsWith(" \u00B7 Folder not found"));
    EXPECT_EQ(problem(), "");
}

TEST_F(NotebookSetupSettingsViewTest, LocationsShortenTheHomeFolderOnly)
{
    // "/Users/meow/data" begins with the same characters as the home folder but lies outside it,
    // so a plain prefix match would shorten it wrongly.
    const struct {
        const char* path;
        bool found;
        const char* line;
    } cases[] = {
        {"/Users/me/Lab Data", true, "~/Lab Data"},
        {"/Users/me/Lab Data", false, "~/Lab Data \u00B7 Folder not found"},
        {"/Users/me", true, "~"},
        {"/Users/meow/data", true, "/Users/meow/data"},
        {"/srv/data", false, "/srv/data \u00B7 Folder not found"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(NotebookSetupSettingsView::locationLine(QString::fromUtf8(row.path), "/Users/me", row.found),
                  QString::fromUtf8(row.line))
            << row.path;
}

TEST_F(NotebookSetupSettingsViewTest, PackagesAndHostsAddAsTypedAndShowTheStoresRefusal)
{
    EXPECT_FALSE(page->addPackageButton()->isEnabled());
    // Return submits even while the button is disabled, so the refusal comes from the store and
    // not from the button.
    type(page->packageField(), "", true);
    EXPECT_EQ(problem(), "\u201C\u201D is not a pip requirement.") << "Return adds whatever the field holds";
    type(page->hostField(), "", true);
    EXPECT_EQ(problem(), "\u201C\u201D is not a hostname.");
    type(page->packageField(), " \t", false);
    EXPECT_FALSE(page->addPackageButton()->isEnabled());

    type(page->packageField(), "requests", false);
    ASSERT_TRUE(page->addPackageButton()->isEnabled());
    page->addPackageButton()->click();
    EXPECT_EQ(problem(), "");
    EXPECT_EQ(page->packageField()->text(), "");
    // Packages match by name, ignoring case and version: "Requests>=2" adds no row and leaves
    // "requests" as it was, yet the field is cleared as after a success.
    type(page->packageField(), "Requests>=2", true);
    EXPECT_EQ(shown("notebook-setup.package.text"), "requests") << "the same package";
    EXPECT_EQ(page->packageField()->text(), "");

    type(page->hostField(), "Data.Example.org", true);
    type(page->hostField(), "bad host", true);
    EXPECT_EQ(problem(), "\u201Cbad host\u201D is not a hostname.");
    EXPECT_EQ(page->hostField()->text(), "bad host") << "kept for correcting";
    // The accepted host is stored in lower case, and the refused one adds no row.
    EXPECT_EQ(shown("notebook-setup.host.text"), "data.example.org");
    button("notebook-setup.host.remove")->click();
    EXPECT_TRUE(store.setup().hosts.isEmpty());
    EXPECT_EQ(problem(), "\u201Cbad host\u201D is not a hostname.") << "a remove leaves the problem";

    // A change made elsewhere shows at once.
    store.addPackage("numpy");
    EXPECT_EQ(shown("notebook-setup.package.text"), "requests\nnumpy");
}

TEST_F(NotebookSetupSettingsViewTest, TunnelsNeedAHostAndAWholePort)
{
    // The button asks only for a non-empty host and a whole number. Two spaces pass as a host,
    // unlike blank text in the package field, and "-5" passes as a port because the range is
    // checked on the click.
    const struct {
        const char* host;
        const char* port;
        bool enabled;
    } buttons[] = {{"db", "", false}, {"db", "80 ", false}, {"db", "+", false}, {"db", "+80", true},
                   {"db", "-5", true}, {"", "80", false}, {"  ", "80", true}};
    for (const auto& row : buttons) {
        page->tunnelHostField()->setText(row.host);
        page->tunnelPortField()->setText(row.port);
        EXPECT_EQ(page->addTunnelButton()->isEnabled(), row.enabled) << row.host << "|" << row.port;
    }

    page->tunnelHostField()->setText("db");
    // Above 65535, the highest port, but still a whole number, so the click goes through and is
    // refused with the fields kept.
    page->tunnelPortField()->setText("70000");
    page->addTunnelButton()->click();
    EXPECT_EQ(problem(), "70000 is not a port.");
    EXPECT_EQ(page->tunnelPortField()->text(), "70000");
    EXPECT_EQ(page->tunnelHostField()->text(), "db");
    page->tunnelPortField()->setText("-5");
    page->addTunnelButton()->click();
    EXPECT_EQ(problem(), "-5 is not a port.");

    page->tunnelNameField()->setText("Warehouse");
    page->tunnelPortField()->setText("5432");
    page->addTunnelButton()->click();
    EXPECT_EQ(problem(), "");
    for (QLineEdit* field : {page->tunnelNameField(), page->tunnelHostField(), page->tunnelPortField(),
                             page->tunnelLocalPortField()})
        EXPECT_EQ(field->text(), "") << field->objectName().toStdString();
    page->tunnelHostField()->setText("db");
    page->tunnelPortField()->setText("5433");
    // "abc" is not a whole number and counts as no local port, so the tunnel uses 5433 on both
    // sides, just as the empty field gave 5432 above. The empty name falls back to the host, "db".
    page->tunnelLocalPortField()->setText("abc");
    page->addTunnelButton()->click();
    EXPECT_EQ(shown("notebook-setup.tunnel.name"), "Warehouse\ndb");
    EXPECT_EQ(shown("notebook-setup.tunnel.description"),
              "127.0.0.1:5432 in the notebook \u2192 db:5432 from this computer\n"
              "127.0.0.1:5433 in the notebook \u2192 db:5433 from this computer");
    button("notebook-setup.tunnel.remove", 0)->click();
    EXPECT_EQ(shown("notebook-setup.tunnel.name"), "db");
}

TEST_F(NotebookSetupSettingsViewTest, WholeNumbersAreSignedAsciiDigitsWithin64Bits)
{
    // The two longest accepted values are the ends of the signed 64-bit range, and one above the
    // maximum gives no number instead of wrapping. The last case is a digit outside ASCII.
    const std::pair<const char*, std::optional<qint64>> cases[] = {
        {"80", 80}, {"+80", 80}, {"-5", -5}, {"007", 7}, {"", std::nullopt}, {"+", std::nullopt},
        {"80 ", std::nullopt}, {" 80", std::nullopt}, {"+-1", std::nullopt}, {"1e3", std::nullopt},
        {"9223372036854775807", std::numeric_limits<qint64>::max()}, {"9223372036854775808", std::nullopt},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()}, {"\u0663", std::nullopt},
    };
    for (const auto& [text, number] : cases)
        EXPECT_EQ(NotebookSetupSettingsView::wholeNumber(QString::fromUtf8(text)), number) << text;
}

TEST_F(NotebookSetupSettingsViewTest, ThePageAndItsBudgetCardInBothAppearances)
{
    // Declared before the page that uses its client, so it is destroyed after it.
    test::TestBackend backend;
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath("Lab Data"));
    store.addFolder(root.filePath("Lab Data"));
    // This folder is never created, so the pictures cover a missing folder beside a present one.
    store.addFolder(root.filePath("moved away"));
    store.addPackage("polars");
    store.addHost("data.example.org");
    store.addTunnel("Warehouse", "db", 5432, 5433);
    NotebookSetupSettingsView shownPage(backend.sharedClient(), store, picker);
    shownPage.resize(640, 1500);
    shownPage.show();
    test::runTask(shownPage.budgetCard()->setting().load());
    type(shownPage.packageField(), "bad\u00A0name", true);
    // On the settings panel's surface, as the program shows them.
    const auto onPanel = [](QWidget& widget) {
        // The widget has to paint its own background for the Window colour to take effect.
        widget.setAutoFillBackground(true);
        QPalette colours = widget.palette();
        colours.setColor(QPalette::Window, Palette::panelBackground());
        widget.setPalette(colours);
    };
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        // Runs after the override on each pass, so the panel colour is read again under the
        // appearance being pictured.
        onPanel(shownPage);
        const QString appearance = dark ? "-dark" : "-light";
        EXPECT_FALSE(isBlank(takeScreenshot(shownPage, "notebook-setup-page" + appearance)));
        EXPECT_FALSE(isBlank(takeScreenshot(*shownPage.budgetCard(), "notebook-agent-budget-card" + appearance)));
    }
    // The appearance object is shared by the whole process, so an override left in place would
    // carry over into later tests. Failed EXPECT checks in the loop do not return early, so this
    // line is still reached.
    Appearance::shared().setOverride(std::nullopt);
}

} // namespace
} // namespace keldra
