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
// screen that shows the box), the names, and a field that adds one. The owner calls refresh() when
// the model's participants or save error change.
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
    void applyColors();

    MemoryParticipantsEditing& viewModel_;
    bool isNote_;
    Defaults& defaults_;
    QPushButton* header_;
    QWidget* body_;
    QLabel* names_;
    QLabel* error_;
    QLineEdit* query_;
};

} // namespace keldra
