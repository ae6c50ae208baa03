#pragma once

#include <QAccessible>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace keldra {

// A row that an interface makes for a part of its widget that is no object (a painted row, a row
// of a hidden view), by its index: a leaf whose parent is the widget's interface. Subclasses say
// what it reads, where it is and how it stands.
class AccessibleRow : public QAccessibleInterface {
public:
    AccessibleRow(QWidget* widget, int index) : widget_(widget), index_(index) {}

    int index() const { return index_; }

    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation) const override
    {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}

    // The row's index when it is one of this parent's valid rows, else -1.
    static int indexIn(const QAccessibleInterface* parent, const QAccessibleInterface* child);

protected:
    QWidget* widget() const { return widget_.data(); }

private:
    QPointer<QWidget> widget_;
    int index_;
};

// A parent's rows by index, registered with the accessibility cache, which owns them; made on first
// use and dropped with the parent.
class AccessibleRowIds {
public:
    AccessibleRowIds() = default;
    AccessibleRowIds(const AccessibleRowIds&) = delete;
    AccessibleRowIds& operator=(const AccessibleRowIds&) = delete;
    ~AccessibleRowIds();

    QAccessibleInterface* row(int index, const std::function<AccessibleRow*()>& make);

private:
    std::vector<QAccessible::Id> ids_;
};

} // namespace keldra
