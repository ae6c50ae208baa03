#pragma once

#include "work/WorkListItem.h"

#include <QWidget>

class QLabel;

namespace keldra {

// One piece of work linked to a plan's task: a hammer, its title, its secondary words and its
// status. Display only: the list makes it clickable and gives it its menu.
class WorkLinkedRow : public QWidget {
    Q_OBJECT

public:
    explicit WorkLinkedRow(WorkListItem item, QWidget* parent = nullptr);

    // The title as written, "Linked work", the secondary words and the status, the absent ones left out.
    static QString spokenLabel(const WorkListItem& item);

    QLabel* title() const { return title_; }
    // None without secondary words.
    QLabel* secondary() const { return secondary_; }

private:
    void applyColors();

    WorkListItem item_;
    QLabel* icon_;
    QLabel* title_;
    QLabel* secondary_ = nullptr;
};

} // namespace keldra
