/*
 * Presents the painted rows of a transcript list to assistive technology as list items. Once
 * installed, the factory answers Qt's request for the list's interface, and that interface creates
 * one item per row position the first time it is asked for. Items hold a position, not a row, and
 * read the list at each call, so they survive a rebuild and turn invalid while the list is too
 * short for them. Qt's accessibility cache owns the items; the list interface keeps only their ids
 * and deletes them when it goes.
 */
#include "memories/views/MacTranscriptSegmentListAccessible.h"

#include "memories/views/MacTranscriptSegmentList.h"

#include <QPointer>
#include <QWindow>

namespace keldra {

namespace {

// One painted row, by its position in the list; it reads whatever row is listed there now.
class TranscriptSegmentAccessibleRow : public QAccessibleInterface {
public:
    TranscriptSegmentAccessibleRow(MacTranscriptSegmentList* list, int position) : list_(list), position_(position) {}

    // If the list shrinks from 10 rows to 4, the item at position 7 becomes invalid, and valid
    // again when the list grows back. The guarded pointer also covers a list that has been
    // destroyed.
    bool isValid() const override { return list_ && position_ < int(list_->rows().size()); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation) const override
    {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    // The cache returns the same interface for the same list each time, which indexOfChild relies
    // on when it compares pointers.
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(list_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name || !isValid())
            return {};
        return list_->rows()[std::size_t(position_)].accessibleText();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect row = list_->rowRectAt(position_);
        // Assistive technology works in screen coordinates, while the list gives rows in its own.
        return {list_->mapToGlobal(row.topLeft()), row.size()};
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !isValid();
        state.readOnly = true;
        return state;
    }
    int position() const { return position_; }

private:
    QPointer<MacTranscriptSegmentList> list_;
    int position_;
};

QAccessibleInterface* transcriptSegmentListFactory(const QString& className, QObject* object)
{
    auto* list = qobject_cast<MacTranscriptSegmentList*>(object);
    // Qt tries an object's class name and then those of its base classes. Answering only to the
    // list's own name leaves the other names to other factories.
    if (!list || className != QLatin1String(MacTranscriptSegmentList::staticMetaObject.className()))
        return nullptr;
    return new MacTranscriptSegmentListAccessible(list);
}

} // namespace

MacTranscriptSegmentListAccessible::MacTranscriptSegmentListAccessible(MacTranscriptSegmentList* list)
    : QAccessibleWidget(list, QAccessible::List)
{
}

MacTranscriptSegmentListAccessible::~MacTranscriptSegmentListAccessible()
{
    // Deleting by id also removes the item from the cache. An id of 0 marks a position that was
    // never asked for.
    for (const QAccessible::Id id : children_) {
        if (id != 0)
            QAccessible::deleteAccessibleInterface(id);
    }
}

void MacTranscriptSegmentListAccessible::install()
{
    // The initializer of a static runs once, so later calls do nothing.
    static const bool installed = [] {
        QAccessible::installFactory(transcriptSegmentListFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

MacTranscriptSegmentList* MacTranscriptSegmentListAccessible::list() const
{
    // The constructor accepts nothing but such a list, so the cast needs no check.
    return static_cast<MacTranscriptSegmentList*>(widget());
}

int MacTranscriptSegmentListAccessible::childCount() const
{
    return int(list()->rows().size());
}

QAccessibleInterface* MacTranscriptSegmentListAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    // Asking for child 5 first makes six slots, five of them still 0. Slots are not removed when
    // the list shrinks, so their items are used again if it grows.
    if (int(children_.size()) <= index)
        children_.resize(std::size_t(index) + 1, 0);
    // Taken after the resize, which may move the elements and would leave an earlier reference
    // dangling.
    QAccessible::Id& id = children_[std::size_t(index)];
    if (id == 0)
        id = QAccessible::registerAccessibleInterface(new TranscriptSegmentAccessibleRow(list(), index));
    return QAccessible::accessibleInterface(id);
}

int MacTranscriptSegmentListAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const auto* row = dynamic_cast<const TranscriptSegmentAccessibleRow*>(child);
    // An interface of another kind, an item past the end of the list, or an item of another list
    // gives -1.
    return row && row->isValid() && row->parent() == this ? row->position() : -1;
}

QAccessibleInterface* MacTranscriptSegmentListAccessible::childAt(int x, int y) const
{
    if (childCount() == 0)
        return nullptr;
    const QPoint local = list()->mapFromGlobal(QPoint(x, y));
    // rowAt clamps to the nearest row, so without this check a point outside the list would still
    // report its first or last row.
    if (!list()->rect().contains(local))
        return nullptr;
    return child(list()->rowAt(local.y()));
}

} // namespace keldra
