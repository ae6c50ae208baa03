#pragma once

#include "threads/ThreadComposeActions.h"
#include "threads/MailRow.h"

#include <QWidget>

#include <optional>
#include <vector>

class QAbstractButton;
class QPlainTextEdit;

namespace keldra {

class MailRows;
class ProgressSpinner;

// The action sheet's "Take another action" page: an action described in the user's own words, the
// Thread's suggestions, and the backend's capabilities with whether each can run now. It fetches the
// catalogue once per visit and reports the choice through the sheet's callbacks. While a start is
// awaited the page is disabled.
class ThreadOtherActionsView : public QWidget {
    Q_OBJECT

public:
    // Row ids tell suggestions and capabilities apart.
    static inline const QString suggestionPrefix = QStringLiteral("s:");
    static inline const QString capabilityPrefix = QStringLiteral("c:");

    ThreadOtherActionsView(std::vector<APIRecommendedAction> suggestions, ThreadComposeActions actions,
                           QWidget* parent = nullptr);

    // Why a capability cannot run now, or nothing when it is "ready". Exact matches only.
    static std::optional<QString> availabilityDetail(const QString& availability);
    // The suggestions, then every capability no suggestion already offers.
    static std::vector<MailRow> rows(const std::vector<APIRecommendedAction>& suggestions,
                                     const std::optional<std::vector<APICapability>>& catalog);

    const std::optional<std::vector<APICapability>>& catalog() const { return catalog_; }
    bool isStarting() const { return isStarting_; }
    // Starts the typed action, trimmed; nothing when it is blank or a start is awaited.
    void startCustom();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeCustomBox();
    void loadCatalog();
    void refreshRows();
    void tap(const MailRow& row);
    void start(std::function<QCoro::Task<void>()> act);
    void setStarting(bool starting);
    void customTextChanged();

    std::vector<APIRecommendedAction> suggestions_;
    ThreadComposeActions actions_;
    std::optional<std::vector<APICapability>> catalog_;
    bool isLoadingCatalog_ = false;
    bool isStarting_ = false;

    QPlainTextEdit* field_ = nullptr;
    QAbstractButton* startButton_ = nullptr;
    MailRows* list_ = nullptr;
    ProgressSpinner* progress_ = nullptr;
};

} // namespace keldra
