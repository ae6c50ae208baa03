#pragma once

#include "api/models/PacketDocument.h"
#include "packets/PacketEditingActions.h"

#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace keldra {

// A packet's tasks file as a checklist: its preamble, the tasks of no group, then each section with
// the tasks of its group. A tick asks the packet document; the view shows what it is handed next.
class PacketTasksView : public QWidget {
    Q_OBJECT

public:
    PacketTasksView(PacketFileStructure structure, std::optional<PacketEditingActions> editing, QWidget* parent = nullptr);

    const PacketFileStructure& structure() const { return structure_; }
    // The same file anew, or the overrides changed: the rows follow, the notice stays.
    void setInputs(PacketFileStructure structure, std::optional<PacketEditingActions> editing);

    // The override for the task's id when there is one, else the file's own state.
    bool isDone(const PacketTaskItem& task) const;
    void toggle(const PacketTaskItem& task, bool isDone);
    const std::optional<QString>& notice() const { return notice_; }

    // The tasks of no group, and those whose group is the section title's leading number.
    static std::vector<PacketTaskItem> ungroupedTasks(const PacketFileStructure& structure);
    static std::vector<PacketTaskItem> sectionTasks(const PacketFileStructure& structure, const PacketSection& section);

private:
    void rebuild();
    QWidget* makeRow(const PacketTaskItem& task, QWidget* parent);
    void setNotice(std::optional<QString> notice);

    PacketFileStructure structure_;
    std::optional<PacketEditingActions> editing_;
    std::optional<QString> notice_;
    QLabel* noticeText_;
    QWidget* inner_;
    QVBoxLayout* content_;
};

} // namespace keldra
