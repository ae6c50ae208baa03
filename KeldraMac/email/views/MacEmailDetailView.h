#pragma once

#include "api/models/EmailDetail.h"
#include "api/models/EmailRef.h"
#include "app/MacViewEnvironment.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace keldra {

class EmailDetailContent;
class EmailDetailViewModel;

// The email screen of a tab: reads the tab's item ("account:message") as an email reference and
// shows that email, naming the tab after its subject and offering its Gmail address to the
// toolbar; a reference it cannot read gives a short failure page.
class MacEmailDetailView : public QWidget {
    Q_OBJECT

public:
    MacEmailDetailView(QString itemId, QString tabId, const MacViewEnvironment& env, QWidget* parent = nullptr);
    ~MacEmailDetailView() override;

    // Only the first colon separates; nothing is trimmed or decoded.
    static std::optional<EmailRef> emailRef(const QString& itemId);

    const QString& itemId() const { return itemId_; }
    const QString& tabId() const { return tabId_; }
    EmailDetailContent* content() const { return content_; }
    EmailDetailViewModel* model() const { return model_.get(); }

private:
    void loaded(const EmailDetail& detail);
    void failurePage();

    QString itemId_;
    QString tabId_;
    MacViewEnvironment env_;
    std::unique_ptr<EmailDetailViewModel> model_;
    EmailDetailContent* content_ = nullptr;
};

} // namespace keldra
