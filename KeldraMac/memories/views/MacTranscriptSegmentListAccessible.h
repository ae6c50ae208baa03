#pragma once

#include <QAccessible>
#include <QAccessibleWidget>

#include <vector>

namespace keldra {

class MacTranscriptSegmentList;

// What assistive technology sees of a transcript segment list: a list whose items are its painted
// rows, each read as its time, speaker and text. The rows are not widgets, so they are made here.
class MacTranscriptSegmentListAccessible : public QAccessibleWidget {
public:
    explicit MacTranscriptSegmentListAccessible(MacTranscriptSegmentList* list);
    ~MacTranscriptSegmentListAccessible() override;

    // Makes the lists use this interface; once is enough.
    static void install();

    MacTranscriptSegmentList* list() const;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

private:
    // The rows' interfaces by position, registered with the accessibility cache, which owns them.
    mutable std::vector<QAccessible::Id> children_;
};

} // namespace keldra
