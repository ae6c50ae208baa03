#pragma once

#include "api/models/SuccessPattern.h"
#include "profile/SuccessPatternsClient.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace keldra {

// The state behind a list of success patterns: the list, and per pattern (by id) its loaded
// evidence, whether it is open, a review in flight, the last review's confirmation and the last
// failure. One pattern's requests never touch another's state. Replies that arrive after the client
// was replaced (another account) are dropped. Main thread only; views watch the change signals.
class SuccessPatternsViewModel : public QObject {
    Q_OBJECT

public:
    enum class Phase { loading, hidden, failed, ready };

    explicit SuccessPatternsViewModel(QObject* parent = nullptr);

    const std::shared_ptr<SuccessPatternsClient>& client() const { return client_; }
    // Every assignment notifies: a new client means the patterns are to be read again.
    void setClient(std::shared_ptr<SuccessPatternsClient> client);
    // When set, only this pattern is shown and its evidence opens once the list arrives.
    const std::optional<QString>& focus() const { return focus_; }
    void setFocus(std::optional<QString> focus) { focus_ = std::move(focus); }

    Phase phase() const { return phase_; }
    const std::optional<SuccessPatternList>& list() const { return list_; }
    const std::map<QString, SuccessPatternDetail>& details() const { return details_; }
    const std::set<QString>& expanded() const { return expanded_; }
    const std::set<QString>& busy() const { return busy_; }
    const std::map<QString, QString>& messages() const { return messages_; }
    const std::map<QString, QString>& failures() const { return failures_; }

    // The patterns drawn, in order: the reviewed ones first, then the proposed ones, each group in
    // the list's order.
    std::vector<SuccessPatternSummary> visiblePatterns() const;

    QCoro::Task<void> load();
    QCoro::Task<void> toggleExpanded(QString id);
    QCoro::Task<void> review(QString id, SuccessPatternReview action);

    // The same, started without being awaited, as a control's action starts them: each runs to its
    // end with the model, whatever becomes of the view that started it.
    void startLoad();
    void startToggleExpanded(QString id);
    void startReview(QString id, SuccessPatternReview action);

    static QString confirmation(SuccessPatternReview::Kind kind);

signals:
    void clientChanged();
    void phaseChanged();
    void listChanged();
    // The per-pattern state of one pattern changed.
    void patternChanged(QString id);

private:
    QCoro::Task<void> loadDetail(QString id, bool keepFailure);
    void replaceSummary(const SuccessPatternSummary& summary);
    void setPhase(Phase phase);
    void setList(std::optional<SuccessPatternList> list);
    void storeDetail(QString id, SuccessPatternDetail detail);
    void setFailure(const QString& id, std::optional<QString> failure);

    std::shared_ptr<SuccessPatternsClient> client_;
    std::optional<QString> focus_;
    Phase phase_ = Phase::loading;
    std::optional<SuccessPatternList> list_;
    std::map<QString, SuccessPatternDetail> details_;
    std::set<QString> expanded_;
    std::set<QString> busy_;
    std::map<QString, QString> messages_;
    std::map<QString, QString> failures_;
};

} // namespace keldra
