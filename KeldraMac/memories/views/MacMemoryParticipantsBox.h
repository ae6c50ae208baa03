#pragma once

#include "api/models/EmailContact.h"
#include "core/DefaultsKey.h"

#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <set>
#include <vector>

class QLabel;
class QPushButton;
class QToolButton;

namespace keldra {

class APIClient;
class AuthState;
class ContactsStore;
class Defaults;
class MacParticipantsTextField;
class MemoryParticipantsEditing;
class ParticipantsFlow;
class RevealClip;
struct MacViewEnvironment;

// The card in which the user sees and edits who took part in a memory or a recording, or whom a
// text note is about: removable chips in a flowing row ended by a field that adds a person, up to
// six contact suggestions under it while typing, a button that adds the linked event's invitees
// not yet present, and a fold to one line of initials. The fold is one setting for every box of
// the program. The list itself is the model's: every change goes through its saveAttendees, and
// the chips follow the model.
class MacMemoryParticipantsBox : public QWidget {
    Q_OBJECT

public:
    // What the box reads from around it; made with braces, so that what is left out is none.
    struct Services {
        // The program's defaults when none.
        Defaults* defaults;
        // The signed-in user's address counts as their own.
        const AuthState* authState;
        // Loads the contacts when the box shows; without one the store's list is used as it is.
        std::shared_ptr<APIClient> apiClient;
        // The shared store when none.
        ContactsStore* contactsStore;
    };

    static constexpr int suggestionLimit = 6;
    static constexpr int badgeLimit = 8;

    static const DefaultsKey<bool>& collapsedKey();
    static Services services(const MacViewEnvironment& environment);

    MacMemoryParticipantsBox(MemoryParticipantsEditing& viewModel, bool isNote, Services services = {},
                             QWidget* parent = nullptr);
    ~MacMemoryParticipantsBox() override;

    bool isNote() const { return isNote_; }
    const QString& query() const { return query_; }
    // Every change puts the highlight back on the first suggestion.
    void setQuery(const QString& query);
    int highlighted() const { return highlighted_; }
    bool isEditing() const { return isEditing_; }
    int focusTick() const { return focusTick_; }
    bool collapsed() const;

    // The user's own addresses, lower-cased: the store's own contacts and the signed-in address.
    std::set<QString> ownAddresses() const;
    std::vector<EmailContact> suggestions() const;
    // The entries of the event's invitees that are not present yet.
    QStringList missingInvitees() const;

    // Return: the highlighted suggestion, else the typed text, if it makes an entry.
    void submit();
    // Down and Up: within the suggestions, without wrapping.
    void moveHighlight(int step);
    // Escape: empties a typed text; false when there was none.
    bool handleEscape();
    // Backspace in the empty field: false when there is no one to remove.
    bool removeLastParticipant();
    // Empties the field, keeps its focus and adds the entry unless the same person is present.
    void addParticipant(const QString& entry);
    // Every entry exactly equal to this one.
    void removeParticipant(const QString& entry);
    void addAllInvitees();
    // Folding also empties the typed text.
    void toggleCollapsed();
    // A click on the box itself: unfolds it, or puts the focus into the field.
    void activate();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setCollapsed(bool collapsed);
    void setEditing(bool editing);
    void raiseFocusTick();
    void save(QStringList attendees);
    void refresh();
    void refreshHeader();
    // Turns the fold's chevron towards the fold state, in an ease over 0.15 s while the box shows.
    void turnChevron(bool folded);
    void drawChevron();
    void refreshSummary();
    void refreshChips();
    void refreshSuggestions();
    void restyle();
    void loadContacts();

    MemoryParticipantsEditing& viewModel_;
    bool isNote_;
    Defaults& defaults_;
    const AuthState* authState_;
    std::shared_ptr<APIClient> apiClient_;
    ContactsStore& contactsStore_;

    QString query_;
    int highlighted_ = 0;
    bool isEditing_ = false;
    int focusTick_ = 0;
    bool loadStarted_ = false;
    bool pressed_ = false;

    QToolButton* fold_;
    qreal chevronAngle_ = -1;
    qreal chevronTarget_ = -1;
    QWidget* icon_;
    QLabel* title_;
    QWidget* summary_;
    QPushButton* invitees_;
    QLabel* error_;
    QWidget* row_;
    ParticipantsFlow* flow_;
    MacParticipantsTextField* field_;
    // Holds the chips' row, which folds and unfolds in an ease over 0.15 s while the box shows.
    RevealClip* rowClip_;
    QWidget* suggestionList_;
    // What the chips and suggestion rows show, so that they are made again only on a change.
    std::optional<QStringList> shownAttendees_;
    std::optional<std::vector<EmailContact>> shownSuggestions_;
    int shownHighlight_ = -1;
};

} // namespace keldra
