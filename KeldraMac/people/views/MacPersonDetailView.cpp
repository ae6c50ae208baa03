/*
 * Shows a spinner page until a client exists and a person has been found for the address, then
 * puts the person's page in front of it. Each showing may start prepare(), which waits for the
 * contacts, picks the person, lets showPage() build the model and content, and only then loads the
 * data, so the page is on screen while its sections still fill. model_ and preparing_ together
 * keep a second preparation from starting.
 */
#include "people/views/MacPersonDetailView.h"

#include "api/catalog/EmailEndpoints.h"
#include "api/catalog/PersonEndpoints.h"
#include "app/AppState.h"
#include "core/Detached.h"
#include "people/ContactsStore.h"
#include "people/PersonDetailViewModel.h"
#include "people/PersonPageCache.h"
#include "people/views/PersonPageContent.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/ProgressSpinner.h"

#include <QPainter>
#include <QStackedLayout>

namespace keldra {

MacPersonDetailView::MacPersonDetailView(QString address, Services services, QWidget* parent)
    : QWidget(parent)
    , address_(std::move(address))
    , services_(std::move(services))
{
    setObjectName(QStringLiteral("person-detail"));
    stack_ = new QStackedLayout(this);
    auto* waiting = new QWidget(this);
    auto* centre = new QVBoxLayout(waiting);
    ProgressSpinner* spinner = PaletteWidgets::spinner(Palette::faintInk, 20, waiting);
    spinner->setObjectName(QStringLiteral("person-waiting-page"));
    centre->addWidget(spinner, 0, Qt::AlignCenter);
    // The first widget added to a QStackedLayout becomes the current one, so the spinner shows
    // without a further call.
    stack_->addWidget(waiting);
}

void MacPersonDetailView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each showing prepares a page still waiting: the services may have come meanwhile.
    if (model_ || preparing_)
        return;
    // Set before the task is started: without a client prepare() ends without waiting and clears
    // the flag, and setting it after that would shut out later showings.
    preparing_ = true;
    detach(this, [this](Bound bound) -> QCoro::Task<void> {
        auto preparing = prepare();
        co_await bound(std::move(preparing));
    }, QStringLiteral("person page"));
}

void MacPersonDetailView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Palette::pageBackground());
}

std::optional<Person> MacPersonDetailView::personFor(const QString& address, const std::vector<Person>& people)
{
    // Only the sought address is lowered; the contacts' addresses are compared as stored, and the
    // first contact with a match wins.
    const QString lowered = address.toLower();
    for (const Person& person : people) {
        if (std::find(person.addresses.begin(), person.addresses.end(), lowered) != person.addresses.end())
            return person;
    }
    const auto normalized = Person::normalizedAddress(address);
    if (!normalized)
        return std::nullopt;
    return Person(*normalized, QString(), {*normalized}, Person::KnownFrom::typed, 0);
}

QCoro::Task<void> MacPersonDetailView::prepare()
{
    const std::shared_ptr<APIClient> client = services_.client ? services_.client() : nullptr;
    if (!client) {
        preparing_ = false;
        co_return;
    }
    const Bound bound(this);
    auto loading = services_.contacts.loadIfNeeded(client);
    co_await bound(std::move(loading));
    if (auto person = personFor(address_, services_.contacts.people()))
        showPage(std::move(*person), client);
    // Cleared also when no person was found, so a later showing tries again; with a model,
    // showEvent() stops at model_ instead.
    preparing_ = false;
    if (!model_)
        co_return;
    auto filling = model_->load();
    co_await bound(std::move(filling));
}

void MacPersonDetailView::showPage(Person person, const std::shared_ptr<APIClient>& client)
{
    model_ = new PersonDetailViewModel(std::move(person), std::make_shared<PersonEndpoints>(client->ownedBy(this)),
                                       std::make_shared<EmailEndpoints>(client->ownedBy(this)), services_.cache, this);
    // The handlers capture what this reference names, the AppState itself, so they stay usable
    // after showPage() returns.
    AppState& appState = services_.appState;
    PersonPageContent::Actions actions{
        [&appState](const QString& id) { appState.openTab(MacSection::read, id, tr("Thread"), MacViewHint::default_); },
        [&appState](const QString& id) { appState.openTab(MacSection::memories, id, tr("Memory"), MacViewHint::default_); },
        [&appState](const EmailSearchItem& item) {
            appState.openTab(MacSection::email, item.id(), item.subject.isEmpty() ? tr("Email") : item.subject,
                             MacViewHint::default_);
        },
    };
    auto* content = new PersonPageContent(*model_, std::move(actions), this);
    stack_->addWidget(content);
    stack_->setCurrentWidget(content);
}

} // namespace keldra
