#pragma once

#include "api/models/APIPotentialActions.h"
#include "core/MacSection.h"
#include "memories/MemoryActionTaking.h"

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace keldra {

class PotentialActionsModel;

// "Potential actions" of a memory's summary: the actions proposed for the user's Threads ("In your
// threads") and the items of the meeting ("From this meeting"), as the owner computed them. A row
// with a draft opens the draft; any other row is taken, and the task it became opens in a tab. Only
// the row being taken is dimmed and disabled; the model's error shows below the rows.
class MacMemoryPotentialActionsSection : public QWidget {
    Q_OBJECT

public:
    // Returns the task the action became, or nothing.
    using Take = std::function<QCoro::Task<std::optional<QString>>(MemoryActionTap)>;
    using OpenTab = std::function<void(MacSection section, QString itemId, QString title)>;

    MacMemoryPotentialActionsSection(PotentialActionsModel& model, Take take, OpenTab openTab,
                                     QWidget* parent = nullptr);

    void setLists(std::vector<APIPotentialActions::Item> items,
                  std::vector<APIPotentialActions::ThreadSuggestion> suggestions);

    // What a row shows, for the row and its accessible name.
    struct RowText {
        QString prefix;
        QString title;
        QString badge;
        QString key;
    };
    RowText rowText(const APIPotentialActions::Item& item) const;
    static RowText rowText(const APIPotentialActions::ThreadSuggestion& suggestion);
    static QString accessibleText(const RowText& text);

    // Taps the row as a click does.
    void tap(const MemoryActionTap& tapped);

private:
    void rebuild();
    QWidget* makeGroup(const QString& header, bool showsHeader);
    QWidget* makeRow(const RowText& text, MemoryActionTap tapped, QWidget* parent);
    void applyPending();
    void applyError();

    PotentialActionsModel& model_;
    Take take_;
    OpenTab openTab_;
    std::vector<APIPotentialActions::Item> items_;
    std::vector<APIPotentialActions::ThreadSuggestion> suggestions_;
    QVBoxLayout* groups_;
    QLabel* error_;
};

} // namespace keldra
