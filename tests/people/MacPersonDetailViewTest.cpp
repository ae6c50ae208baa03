// The person screen against the stand-in: the person found among the contacts (or made from the
// address), the page's sections in their states, rows that open tabs, and e-mails paging as they
// scroll into view. Screenshots of the loaded, empty and failed page in both appearances.

#include "people/views/MacPersonDetailView.h"

#include "api/catalog/EmailEndpoints.h"
#include "api/catalog/PersonEndpoints.h"
#include "app/AppState.h"
#include "people/ContactsStore.h"
#include "people/PersonDetailViewModel.h"
#include "people/PersonPageCache.h"
#include "people/views/PersonPageContent.h"
#include "ui/LineLimitedLabel.h"
#include "search/views/SearchRow.h"
#include "support/MouseEvents.h"
#include "support/RunTask.h"
#include "support/ScreenshotLightAndDark.h"
#include "support/TestBackend.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using test::waitUntil;
using State = PersonDetailViewModel::SectionState;

// Shows the person page in a window and works it as a user would, while a test server in the same
// process answers its requests and keeps a record of them. The fixture holds the server, the tabs,
// the contacts and the page cache that the tests share with the page. A test queues the faults it
// wants ahead of the request they should hit, shows the page, waits until its model has settled,
// then finds widgets by object name. Widgets can follow the model a little later, so tests wait
// for those too before they read or click them.
const std::string pageInteractionsPath = "/api/private/people/interactions";
const std::string pageSearchPath = "/api/private/mobile/emails/search";

class MacPersonDetailViewTest : public ::testing::Test {
protected:
    // With both accounts connected the person's mail comes from both.
    MacPersonDetailViewTest() { backend.server().setSecondMailAccountConnected(true); }

    // The client comes from a callback that yields null when not signed in, which is how a test
    // gets a page whose services are not ready. The callback holds the fixture's pointer, so the
    // view must go before the fixture does; as a local of the test body it does.
    std::unique_ptr<MacPersonDetailView> shown(const QString& address, bool signedIn = true)
    {
        auto view = std::make_unique<MacPersonDetailView>(
            address,
            MacPersonDetailView::Services{appState,
                                          [this, signedIn] { return signedIn ? backend.sharedClient() : nullptr; },
                                          contacts, cache});
        // Which rows are in view decides when the next page of e-mails is asked for, so the size
        // is fixed for all tests that use this helper.
        view->resize(720, 640);
        view->show();
        return view;
    }
    // False while there is no model yet. A failed section counts as settled, since only loading is
    // ruled out. Memories are not looked at because they come in the same reply as the threads.
    // This speaks of the model alone: a test that goes on to read rows or labels has to wait for
    // them as well.
    static bool settled(const MacPersonDetailView& view)
    {
        const PersonDetailViewModel* model = view.model();
        return model && model->threads().state != State::loading
            && model->emailsState().kind != PersonDetailViewModel::EmailsState::Kind::loading;
    }
    // Labels that are hidden inside the page are left out, so the result is what a reader could
    // see and not what merely exists in the widget tree. A name that matches nothing gives an
    // empty list.
    static QStringList texts(const QWidget& view, const char* name)
    {
        QStringList found;
        for (const QLabel* label : view.findChildren<QLabel*>(QString::fromLatin1(name)))
            if (label->isVisibleTo(&view))
                found.append(label->text());
        return found;
    }
    // Each section makes its line when its own reply comes, and the replies come in either order.
    static QStringList inAnyOrder(QStringList lines)
    {
        // The sort is case-sensitive, so expected lists must put capitals before small letters:
        // "No Memories", "No Threads", then "No emails".
        lines.sort();
        return lines;
    }
    // Hidden rows count here, unlike in texts(). The pointers still belong to the view and are
    // good only as long as it keeps those rows.
    static std::vector<SearchRow*> rows(const QWidget& view, const char* name)
    {
        const auto all = view.findChildren<SearchRow*>(QString::fromLatin1(name));
        return {all.begin(), all.end()};
    }
    // Empty when no tab is open, so a test asserts that there is one before it first reads through
    // the result.
    std::optional<MacTab> activeTab() const { return appState.activeTab(); }

    // Members are destroyed in reverse order, so the backend, declared first, outlives the state,
    // contacts and cache below it.
    test::TestBackend backend;
    AppState appState;
    ContactsStore contacts;
    PersonPageCache cache;
};

TEST_F(MacPersonDetailViewTest, AContactsPageOpensItsRowsAndPagesItsEmails)
{
    auto view = shown(QStringLiteral("Ann.Lee@ACME.io"));
    // The e-mail rows are waited for on top of the model, because the test later takes front() of
    // that list, which must not be empty.
    ASSERT_TRUE(waitUntil([&] { return settled(*view) && !rows(*view, "person-email").empty(); }));
    EXPECT_EQ(view->model()->person().name, QStringLiteral("Ann Lee")) << "the contact of the lower-cased address";
    EXPECT_EQ(texts(*view, "person-name"), QStringList{QStringLiteral("Ann Lee")});
    // The section titles read as headings, by their words rather than their capitals.
    QStringList headings;
    for (QLabel* header : view->findChildren<QLabel*>(QStringLiteral("person-section-header"))) {
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(header);
        EXPECT_EQ(read->role(), QAccessible::Heading);
        headings.append(read->text(QAccessible::Name));
    }
    EXPECT_EQ(headings, (QStringList{QStringLiteral("Threads"), QStringLiteral("Memories"), QStringLiteral("Emails")}));
    EXPECT_TRUE(texts(*view, "person-also").isEmpty()) << "one address: no Also line";
    ASSERT_EQ(rows(*view, "person-thread").size(), 3u);
    ASSERT_EQ(rows(*view, "person-memory").size(), 2u);
    test::screenshotsLightAndDark(*view, QStringLiteral("person-page-loaded"));

    SearchRow* thread = rows(*view, "person-thread").front();
    test::click(*thread, QPointF(40, 12));
    ASSERT_TRUE(activeTab());
    EXPECT_EQ(activeTab()->section, MacSection::read);
    EXPECT_EQ(activeTab()->title, QStringLiteral("Thread"));
    // Counted after the first click, so the comparison holds whatever number of tabs the app state
    // began with.
    const auto tabCount = appState.tabs().size();
    test::click(*thread, QPointF(40, 12));
    EXPECT_EQ(appState.tabs().size(), tabCount) << "the same Thread again selects its tab";

    SearchRow* email = rows(*view, "person-email").front();
    EXPECT_EQ(email->title(), QStringLiteral("Offsite logistics 45"));
    EXPECT_TRUE(email->subtitle().startsWith(QStringLiteral("Ann Lee <ann.lee@acme.io> · Where we stand")));
    // The e-mail tab this opens also sets up the link check below: the active section has to
    // change from email back to read for that check to pass.
    test::click(*email, QPointF(40, 12));
    EXPECT_EQ(activeTab()->section, MacSection::email);
    EXPECT_EQ(activeTab()->itemId, QStringLiteral("google:em-ann-00"));
    EXPECT_EQ(activeTab()->title, QStringLiteral("Offsite logistics 45"));

    // The links from e-mails to Threads are fetched by a request of their own once the e-mails are
    // there, so these buttons appear later than the rows they sit in.
    ASSERT_TRUE(waitUntil([&] { return !view->findChildren<QPushButton*>(QStringLiteral("person-email-thread")).isEmpty(); }));
    QPushButton* inThread = view->findChildren<QPushButton*>(QStringLiteral("person-email-thread")).front();
    EXPECT_TRUE(inThread->text().startsWith(QStringLiteral("In Thread: ")));
    inThread->click();
    EXPECT_EQ(activeTab()->section, MacSection::read) << "the link opens the Thread, not the e-mail";

    auto* scroller = view->findChild<QAbstractScrollArea*>(QStringLiteral("person-page"));
    ASSERT_TRUE(scroller);
    // Each pass reads maximum() afresh, as the page grows with every batch: 20 rows, then 40, then
    // 45. The events processed after the scroll let the page notice its last rows and start
    // loading. The pass limit makes a page that stops loading fail at the check below instead of
    // looping for ever.
    for (int i = 0; i < 40 && view->model()->emails().size() < 45; ++i) {
        scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        waitUntil([&] { return !view->model()->isLoadingMoreEmails(); }, std::chrono::milliseconds(500));
    }
    EXPECT_EQ(view->model()->emails().size(), 45u) << "scrolling to the end pages through the person's mail";
    // Three requests carry 45 e-mails as 20, 20 and 5; a higher count would mean that rows coming
    // into view had started the same page twice.
    EXPECT_EQ(backend.server().requests("POST", pageSearchPath).size(), 3u);
}

TEST_F(MacPersonDetailViewTest, AStrangersPageShowsItsEmptyLines)
{
    auto view = shown(QStringLiteral("zed@example.org"));
    ASSERT_TRUE(waitUntil([&] { return settled(*view); }));
    // No contact has this address, so the person is made from what was typed, and the name falls
    // back to the part before the @.
    EXPECT_EQ(view->model()->person().knownFrom, Person::KnownFrom::typed);
    EXPECT_EQ(texts(*view, "person-name"), QStringList{QStringLiteral("zed")});
    // Waited for separately, because settled() says nothing about the labels, and each section
    // adds its own when its reply is in.
    ASSERT_TRUE(waitUntil([&] { return texts(*view, "person-empty").size() == 3; }));
    EXPECT_EQ(inAnyOrder(texts(*view, "person-empty")),
              (QStringList{QStringLiteral("No Memories yet."), QStringLiteral("No Threads yet."),
                           QStringLiteral("No emails with this person.")}));
    test::screenshotsLightAndDark(*view, QStringLiteral("person-page-empty"));
}

TEST_F(MacPersonDetailViewTest, FailedSectionsOfferRetryWhereItCanHelp)
{
    // Both faults are queued before the page is shown, since showing it starts the requests. One
    // broken interactions reply fails Threads and Memories together, which is why the same
    // sentence is expected twice, with two Retry buttons. The e-mail refusal is told by the code
    // in its body and gets its own sentence without a button.
    devserver::Fault broken;
    broken.status = 500;
    broken.body = R"({"error":"Internal error"})";
    backend.server().failNext("GET", pageInteractionsPath, broken);
    devserver::Fault disabled;
    disabled.status = 400;
    disabled.body = R"({"error":{"code":"email_search_disabled","message":"Off"}})";
    backend.server().failNext("POST", pageSearchPath, disabled);
    auto view = shown(QStringLiteral("ann.lee@acme.io"));
    ASSERT_TRUE(waitUntil([&] { return settled(*view) && texts(*view, "person-problem-text").size() == 3; }));
    EXPECT_EQ(inAnyOrder(texts(*view, "person-problem-text")),
              (QStringList{QStringLiteral("Couldn't load this person's Threads and Memories."),
                           QStringLiteral("Couldn't load this person's Threads and Memories."),
                           QStringLiteral("Email search isn't available yet.")}));
    const auto retries = view->findChildren<QPushButton*>(QStringLiteral("person-retry"));
    EXPECT_EQ(retries.size(), 2) << "a failure that trying again cannot mend offers no Retry";
    test::screenshotsLightAndDark(*view, QStringLiteral("person-page-failed"));

    // Only a delay is set, so the answer is still a good one. The 300 ms keep the sections in
    // their waiting state long enough for the polling below to see it.
    devserver::Fault slow;
    slow.delay = std::chrono::milliseconds(300);
    backend.server().failNext("GET", pageInteractionsPath, slow);
    // One Retry is enough for both sections, as they share the request: two waiting lines follow,
    // and then the Threads.
    retries.front()->click();
    ASSERT_TRUE(waitUntil([&] { return texts(*view, "person-waiting-text").size() == 2; }));
    EXPECT_EQ(texts(*view, "person-waiting-text"),
              (QStringList{QStringLiteral("Looking for Threads…"), QStringLiteral("Looking for Memories…")}));
    ASSERT_TRUE(waitUntil([&] { return rows(*view, "person-thread").size() == 3; }));
}

TEST_F(MacPersonDetailViewTest, WithoutServicesOrAUsableAddressThePageWaits)
{
    // Two separate reasons for a page to have no model: a good address without a client, and a
    // client with an address that cannot be used.
    for (const auto& [address, signedIn] : {std::pair{QStringLiteral("ann.lee@acme.io"), false},
                                            std::pair{QStringLiteral("not an address"), true}}) {
        auto view = shown(address, signedIn);
        // The condition can never hold, so this just runs the event loop for 200 ms, giving a load
        // that should not happen time to start. The result is ignored on purpose.
        waitUntil([] { return false; }, std::chrono::milliseconds(200));
        EXPECT_FALSE(view->model()) << address.toStdString();
        EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("person-waiting-page"))->isVisibleTo(view.get()));
    }
    // Checked after both cases, so one look covers them: neither page sent a request.
    EXPECT_TRUE(backend.server().requests("GET", pageInteractionsPath).empty());
}

// A page that waited for the services prepares again when it is shown afresh, and a page made once
// is kept: showing it again makes no second model and loads nothing more.
TEST_F(MacPersonDetailViewTest, AWaitingPagePreparesAgainWhenShownAfresh)
{
    // Declared before the view, whose callback refers to it, so it outlives the view.
    bool started = false;
    MacPersonDetailView view(QStringLiteral("ann.lee@acme.io"),
                             MacPersonDetailView::Services{appState,
                                                           [this, &started] {
                                                               return started ? backend.sharedClient() : nullptr;
                                                           },
                                                           contacts, cache});
    view.resize(720, 640);
    view.show();
    EXPECT_FALSE(view.model());
    started = true;
    // Calling show() on a widget that is already visible does nothing; hiding it first is what
    // makes the next show() count as a fresh one.
    view.hide();
    view.show();
    ASSERT_TRUE(waitUntil([&] { return settled(view); }));
    const PersonDetailViewModel* model = view.model();
    EXPECT_EQ(model->person().name, QStringLiteral("Ann Lee")) << "the contact behind the address";
    view.hide();
    view.show();
    // The same pointer shows that the model was kept, and the single request below shows that
    // nothing was loaded again behind it.
    EXPECT_EQ(view.model(), model);
    EXPECT_EQ(backend.server().requests("GET", pageInteractionsPath).size(), 1u);
}

// A failed next page leaves Retry at the end; the last rows coming into view again ask the model
// once more, which loads the page this time.
TEST_F(MacPersonDetailViewTest, AnEmailRowAsksForTheNextPageEachTimeItComesIntoView)
{
    auto view = shown(QStringLiteral("ann.lee@acme.io"));
    ASSERT_TRUE(waitUntil([&] {
        return settled(*view) && !view->findChildren<QPushButton*>(QStringLiteral("person-email-thread")).isEmpty();
    }));
    auto* scroller = view->findChild<QAbstractScrollArea*>(QStringLiteral("person-page"));
    ASSERT_TRUE(scroller);
    QScrollBar* bar = scroller->verticalScrollBar();
    devserver::Fault broken;
    broken.status = 500;
    broken.body = R"({"error":"Internal error"})";
    // Queued only now that the first page has arrived; any earlier, the fault would hit that first
    // search and the page would have no rows to scroll.
    backend.server().failNext("POST", pageSearchPath, broken);
    // Latched through the signal, because the problem is cleared as soon as another attempt
    // starts, and polling the model could miss the short time in which it is set.
    bool failed = false;
    QObject::connect(view->model(), &PersonDetailViewModel::moreEmailsProblemChanged, view.get(),
                     [&] { failed = failed || view->model()->moreEmailsProblem().has_value(); });
    // The condition scrolls as well as checks: every poll goes to the current end, which moves as
    // the layout grows.
    ASSERT_TRUE(waitUntil([&] {
        bar->setValue(bar->maximum());
        return failed && !view->model()->isLoadingMoreEmails();
    }));
    // The last rows must leave the view before they can come into it again. Processing events lets
    // the page take note of the jump to the top before the scroll back down.
    bar->setValue(0);
    QCoreApplication::processEvents();
    // The failed attempt left the 20 rows in place, so two more good pages, of 20 and 5, bring the
    // count to 45.
    EXPECT_TRUE(waitUntil([&] {
        bar->setValue(bar->maximum());
        return view->model()->emails().size() == 45u && !view->model()->isLoadingMoreEmails();
    })) << "back at the end, the rows ask again: " << view->model()->emails().size();
    EXPECT_FALSE(view->model()->moreEmailsProblem());
    EXPECT_EQ(backend.server().requests("POST", pageSearchPath).size(), 4u) << "the first page, the failed one, it again, the last";
}

// The identity reads as one element, the person's name and address once; a long name keeps to two
// lines and a long address to one, ended with an ellipsis.
TEST_F(MacPersonDetailViewTest, TheIdentityIsOneElementWithItsLinesLimited)
{
    const QString name = QStringLiteral("Maximiliana Wilhelmina Theodora Evangelina Konstantinopoulou-Vanderbilt "
                                        "de la Fontaine-Brightwater of the Northern Reaches and the Western Isles");
    const QString address = QStringLiteral("maximiliana.wilhelmina.theodora.evangelina@"
                                           "konstantinopoulou-vanderbilt-de-la-fontaine.example.org");
    // The person's own address is in the list too, yet the identity's Also part is expected to
    // name just the other one.
    Person person(address, name, {address, QStringLiteral("max@example.org")}, Person::KnownFrom::replied, 1);
    // Made directly from a Person, and the test never calls load(), so the identity has to come
    // from the Person alone. The page is declared after the model it shows and is therefore
    // destroyed first.
    PersonDetailViewModel model(std::move(person), std::make_shared<PersonEndpoints>(backend.client()),
                                std::make_shared<EmailEndpoints>(backend.client()), cache);
    PersonPageContent page(model, {});
    page.resize(480, 600);
    page.show();
    QWidget* identity = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (identity = page.findChild<QWidget*>(QStringLiteral("person-identity"))); }));
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(identity);
    // The accessible name carries the full name and address even though the labels below show them
    // cut short.
    EXPECT_EQ(read->text(QAccessible::Name), name + QStringLiteral(", ") + address + QStringLiteral(", Also: max@example.org"));
    // The child labels are marked invisible to assistive tools, so the name and address are not
    // read a second time after the element's own text.
    for (int i = 0; i < read->childCount(); ++i)
        EXPECT_TRUE(read->child(i)->state().invisible) << read->child(i)->text(QAccessible::Name).toStdString();

    struct Look {
        const char* objectName;
        int lines;
    };
    // The upper bound allows the permitted lines plus 2 pixels of slack; the lower one asks for
    // more than one line fewer, so the text must use all its lines. With a line spacing of 16, the
    // name's height has to be above 16 and at most 34, the address's above 0 and at most 18.
    for (const Look& look : {Look{"person-name", 2}, Look{"person-address", 1}}) {
        auto* label = identity->findChild<LineLimitedLabel*>(QString::fromLatin1(look.objectName));
        ASSERT_TRUE(label) << look.objectName;
        const QFontMetrics metrics(label->font());
        EXPECT_TRUE(label->text().endsWith(QStringLiteral("…"))) << look.objectName << ": " << label->text().toStdString();
        EXPECT_LE(label->height(), look.lines * metrics.lineSpacing() + 2) << look.objectName;
        EXPECT_GT(label->height(), (look.lines - 1) * metrics.lineSpacing()) << look.objectName;
    }
}

} // namespace
} // namespace keldra
