#pragma once

#include "core/Timestamp.h"
#include "work/WorkAsset.h"
#include "work/WorkStatusResult.h"

#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace keldra {

// One document of a plan's document list: its kind's icon, title, kind and age, then "Archived",
// "Sent" or its status. Display only: the list makes it clickable and gives it its menu.
class WorkDocumentRow : public QWidget {
    Q_OBJECT

public:
    WorkDocumentRow(WorkAsset document, WorkStatusResult status, Timestamp now, QWidget* parent = nullptr);

    // "Archived" or "Sent" for a closed document, none for an open one.
    static std::optional<QString> closedMark(const WorkAsset& document);
    // The title, the kind label, the closed mark or the status text, and the age, joined by ", ".
    static QString spokenLabel(const WorkAsset& document, const WorkStatusResult& status, const QString& age);
    // The line the plan's rows share: 5 points above and below, 8 between, the icon centred in 18.
    static QHBoxLayout* iconLine(QWidget& row, QLabel& icon);
    // How long ago the document changed, in short words.
    static QString age(const WorkAsset& document, Timestamp now);

    QLabel* icon() const { return icon_; }
    QLabel* title() const { return title_; }
    QLabel* detail() const { return detail_; }
    // "Archived" or "Sent"; none while the status line shows.
    QLabel* mark() const { return mark_; }

private:
    void applyColors();

    WorkAsset document_;
    bool closed_;
    QLabel* icon_;
    QLabel* title_;
    QLabel* detail_;
    QLabel* mark_ = nullptr;
};

} // namespace keldra
