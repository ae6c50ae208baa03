#pragma once

#include "core/DefaultsKey.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace keldra {

class Defaults;
class MemoryParticipantsEditing;

// A memory's participants: a header that folds the box (the fold is one setting shared by every
// screen that shows the box), the names, a field that adds one, and a button that adds the linked
// event's invitees not yet among them. The owner calls refresh() when the model's participants,
// save error or calendar invitees change.
class MacMemoryParticipantsBox : public QWidget {
    Q_OBJECT

public:
    static const DefaultsKey<bool>& collapsedKey();

    MacMemoryParticipantsBox(MemoryParticipantsEditing& viewModel, bool isNote, Defaults& defaults,
                             QWidget* parent = nullptr);

    bool collapsed() const;
    void setCollapsed(bool collapsed);
    void refresh();

private:
    void addTypedName();
    void addAllInvitees();
    void save(QStringList names);
    void applyColors();

    MemoryParticipantsEditing& viewModel_;
    bool isNote_;
    Defaults& defaults_;
    QPushButton* header_;
    QWidget* body_;
    QLabel* names_;
    QLabel* error_;
    QLineEdit* query_;
    QPushButton* invitees_;
};

} // namespace keldra
