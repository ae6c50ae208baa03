#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QStackedLayout;

namespace keldra {

class APIClient;
class AppState;
class ContactsStore;
class PersonDetailViewModel;
class PersonPageCache;
struct Person;

// The screen of one person, known by their address (the tab's item id): a spinner until the person
// is found among the contacts, or made from a valid address, then the person's page. Threads,
// memories and e-mails open in tabs. An address that is neither leaves the spinner, and each later
// showing of a waiting page tries again.
class MacPersonDetailView : public QWidget {
    Q_OBJECT

public:
    struct Services {
        // Where the open actions make tabs.
        AppState& appState;
        // None before the program has started: the page then waits.
        std::function<std::shared_ptr<APIClient>()> client;
        ContactsStore& contacts;
        PersonPageCache& cache;
    };

    MacPersonDetailView(QString address, Services services, QWidget* parent = nullptr);

    const QString& address() const { return address_; }
    // None while the page waits.
    PersonDetailViewModel* model() const { return model_; }

    // The contact holding the lower-cased address, else a typed person of the normalised address.
    static std::optional<Person> personFor(const QString& address, const std::vector<Person>& people);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> prepare();
    void showPage(Person person, const std::shared_ptr<APIClient>& client);

    QString address_;
    Services services_;
    QStackedLayout* stack_ = nullptr;
    PersonDetailViewModel* model_ = nullptr;
    // A preparation runs: a showing meanwhile starts no second one.
    bool preparing_ = false;
};

} // namespace keldra
