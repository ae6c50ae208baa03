#pragma once

#include "actions/ActionDraft.h"
#include "threads/views/ThreadActionCard.h"
#include "ui/SectionFolds.h"

#include <QSet>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace keldra {

class Clock;
class ThreadDraftsController;

// The Thread's "Drafts" and "Sent & archived" sections with the last failure under them; nothing
// when there is neither a draft nor a failure. Redraws whenever the controller changes.
class ThreadDraftsGroup : public QWidget {
    Q_OBJECT

public:
    // Opens the draft in a write tab with this title.
    using OpenDraft = std::function<void(const QString& draftId, const QString& title)>;

    ThreadDraftsGroup(ThreadDraftsController* controller, OpenDraft openDraft, const Clock& clock,
                      QWidget* parent = nullptr);

    const SectionFolds& folds() const { return folds_; }
    // What a row shows for the draft.
    ThreadActionRow::Label rowLabel(const ActionDraft& draft) const;

private:
    // What the group drew last.
    struct Drawn {
        std::vector<ActionDraft> active;
        std::vector<ActionDraft> sent;
        std::optional<QString> error;
        QSet<QString> hidden;
        QSet<QString> collapsed;
        bool operator==(const Drawn&) const = default;
    };

    void refresh();
    void rebuild();
    // Adds the section of the drafts when it has rows to draw, and records the rows it drew.
    bool addSection(const QString& title, const QString& icon, const QString& key, const QString& headerId,
                    const std::vector<ActionDraft>& drafts, std::map<QString, std::vector<ActionDraft>>& shown);
    // The draft's row in a card of its own; its context menu holds the row's actions.
    QWidget* makeRow(const ActionDraft& draft, QWidget* parent);

    ThreadDraftsController* controller_;
    OpenDraft openDraft_;
    const Clock& clock_;
    // "Sent & archived" starts folded.
    SectionFolds folds_{{QStringLiteral("sent-drafts")}};
    QVBoxLayout* column_;
    QWidget* content_ = nullptr;
    // The rows each open section drew last: what a trash makes leave.
    std::map<QString, std::vector<ActionDraft>> shownRows_;
    std::optional<Drawn> drawn_;
};

} // namespace keldra
