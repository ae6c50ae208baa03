#pragma once

#include "api/models/EmailSearchItem.h"

#include <QObject>
#include <QString>

#include <vector>

namespace keldra {

class Defaults;
struct EmailDetail;

// The emails the user opened most recently, newest first: at most 20, never one twice, kept
// across launches under "emails.recentlyOpened.v1". Main thread only; emptied at sign-out.
class EmailRecents : public QObject {
    Q_OBJECT

public:
    static constexpr int limit = 20;

    // A stored list that does not read leaves the list empty and the stored value in place.
    explicit EmailRecents(Defaults& defaults, QObject* parent = nullptr);

    // Made on first use with the program's defaults; also becomes what sign-out empties.
    static EmailRecents& shared();
    // The account e-mail named by the "authuser" item of an email's web address; empty without one.
    static QString accountEmail(const QString& externalUrl);

    const std::vector<EmailSearchItem>& items() const { return items_; }
    void setItems(std::vector<EmailSearchItem> items);
    // Puts the email first and saves the list.
    void record(const EmailDetail& detail, const QString& accountEmail);
    // Sign-out: the list and its stored copy go.
    void clear();

Q_SIGNALS:
    void itemsChanged();

private:
    void save() const;

    Defaults& defaults_;
    std::vector<EmailSearchItem> items_;
};

} // namespace keldra
