#pragma once

#include "api/models/EmailSearchItem.h"
#include "ui/LazyColumn.h"

#include <QString>

#include <functional>

namespace keldra {

class PersonDetailViewModel;

// The scrolling person page: who the person is, their Threads, memories and e-mails, each row
// opening what it shows. It loads nothing itself beyond the retries it offers, and an e-mail row,
// each time it scrolls into view, asks the model whether the next page is due.
class PersonPageContent : public LazyColumn {
    Q_OBJECT

public:
    struct Actions {
        std::function<void(const QString& threadId)> openThread;
        std::function<void(const QString& memoryId)> openMemory;
        std::function<void(const EmailSearchItem& item)> openEmail;
    };

    static constexpr int columnWidth = 760;

    PersonPageContent(PersonDetailViewModel& model, Actions actions, QWidget* parent = nullptr);

private:
    // The keys carry what their row shows, so a row whose state changed is made afresh.
    QStringList currentKeys() const;
    // The model's changes come in bursts and may arrive while the column makes a row.
    void scheduleRefresh();
    QWidget* rowFor(const QString& key, QWidget* parent);
    QWidget* identity(QWidget* parent) const;
    QWidget* emailRow(const QString& emailId, QWidget* parent);
    void emailRowCameIntoView(const QString& key);
    QWidget* retryLine(const QString& message, std::function<void()> retry, QWidget* parent);
    void retryInteractions();

    PersonDetailViewModel& model_;
    Actions actions_;
    bool refreshPending_ = false;
};

} // namespace keldra
