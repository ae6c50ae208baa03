#include "AccessibleTree.h"

#include <QAbstractItemView>
#include <QAccessible>

#include <functional>

namespace keldra::test {

namespace {

// Deeper than any screen of ours; stops an interface that is its own descendant.
constexpr int deepestWalk = 80;

QString describeNode(QAccessibleInterface* node)
{
    const QObject* object = node->object();
    const QString type = object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("no object");
    const QString name = object && !object->objectName().isEmpty() ? QLatin1Char(' ') + object->objectName() : QString();
    return QStringLiteral("role %1 '%2' (%3%4)").arg(int(node->role())).arg(node->text(QAccessible::Name), type, name);
}

// Visits every node under the root with its parent; a child counted but not given comes as null.
void walkAccessible(QAccessibleInterface* node, int depth,
                    const std::function<void(QAccessibleInterface* node, QAccessibleInterface* parent, int index)>& visit)
{
    if (depth >= deepestWalk)
        return;
    const int count = node->childCount();
    for (int index = 0; index < count; ++index) {
        QAccessibleInterface* child = node->child(index);
        visit(child, node, index);
        if (child)
            walkAccessible(child, depth + 1, visit);
    }
}

// The rows an item view's selection and focus events can name.
int itemsOf(const QAbstractItemView& view)
{
    const QAbstractItemModel* model = view.model();
    return model ? model->rowCount(view.rootIndex()) * model->columnCount(view.rootIndex()) : 0;
}

} // namespace

QStringList accessibleTreeFaults(QAccessibleInterface* root)
{
    QStringList faults;
    walkAccessible(root, 0, [&faults](QAccessibleInterface* node, QAccessibleInterface* parent, int index) {
        if (!node) {
            faults.append(QStringLiteral("%1 counts %2 children but gives none at %3")
                              .arg(describeNode(parent)).arg(parent->childCount()).arg(index));
            return;
        }
        const auto* view = qobject_cast<const QAbstractItemView*>(node->object());
        if (view && node->childCount() < itemsOf(*view))
            faults.append(QStringLiteral("%1 gives %2 children for %3 rows")
                              .arg(describeNode(node)).arg(node->childCount()).arg(itemsOf(*view)));
    });
    return faults;
}

QStringList showingWhileHidden(QAccessibleInterface* root)
{
    QStringList showing;
    walkAccessible(root, 0, [&showing](QAccessibleInterface* node, QAccessibleInterface*, int) {
        if (!node || node->state().invisible)
            return;
        for (QAccessibleInterface* each = node; each; each = each->parent()) {
            if (auto* widget = qobject_cast<const QWidget*>(each->object())) {
                if (!widget->isVisible())
                    showing.append(describeNode(node));
                return;
            }
        }
    });
    return showing;
}

} // namespace keldra::test
