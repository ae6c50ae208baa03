/*
 * Walks the accessibility tree below a root and returns one line of text for each fault found, so
 * an empty list means that a check found nothing. A single recursive walk serves all the checks;
 * the root is only the starting point and is not judged itself. The checks on structure and hidden
 * widgets use the walk directly, while the others hand a test to `nodesWhere`, which first leaves
 * out null and invisible nodes. Faults are described by role, name and object, so that a failing
 * test shows which widget to look for.
 */
#include "AccessibleTree.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>

#include <algorithm>
#include <functional>
#include <typeinfo>

namespace keldra::test {

namespace {

// Deeper than any screen of ours; stops an interface that is its own descendant.
constexpr int deepestWalk = 80;

// Needs a non-null node, but copes with one that has no QObject behind it. A button might read:
// role 43 'Save' (QPushButton saveButton).
QString describeNode(QAccessibleInterface* node)
{
    const QObject* object = node->object();
    const QString type = object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("no object");
    const QString name = object && !object->objectName().isEmpty() ? QLatin1Char(' ') + object->objectName() : QString();
    // The three strings go in with one call, so a name that happens to contain "%3" is not taken
    // for a place to fill.
    return QStringLiteral("role %1 '%2' (%3%4)").arg(int(node->role())).arg(node->text(QAccessible::Name), type, name);
}

// Visits every node under the root with its parent; a child counted but not given comes as null.
void walkAccessible(QAccessibleInterface* node, int depth,
                    const std::function<void(QAccessibleInterface* node, QAccessibleInterface* parent, int index)>& visit)
{
    // The root's children are visited at depth 0, so 80 levels are seen below the root before the
    // walk stops.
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
    // Counts cells, not just rows: 3 rows of 2 columns make 6. Only the level under the view's
    // root index counts, and a view without a model expects none.
    const QAbstractItemModel* model = view.model();
    return model ? model->rowCount(view.rootIndex()) * model->columnCount(view.rootIndex()) : 0;
}

// The nodes on screen (neither invisible nor under a hidden widget's node) for which the test holds.
QStringList nodesWhere(QAccessibleInterface* root, const std::function<bool(QAccessibleInterface* node)>& faulty)
{
    QStringList faults;
    walkAccessible(root, 0, [&](QAccessibleInterface* node, QAccessibleInterface*, int) {
        if (node && !node->state().invisible && faulty(node))
            faults.append(describeNode(node));
    });
    return faults;
}

// Whether the text says something in words or figures, not only in marks.
bool saysSomething(const QString& text)
{
    // Letters and digits of any script count, so "3" passes while "…" and an empty text do not.
    return std::any_of(text.begin(), text.end(), [](QChar each) { return each.isLetterOrNumber(); });
}

// The roles that must have a spoken name; other roles, such as lists or plain text, are not held
// to it.
bool isControl(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
        return true;
    default:
        return false;
    }
}

} // namespace

QStringList accessibleTreeFaults(QAccessibleInterface* root)
{
    QStringList faults;
    walkAccessible(root, 0, [&faults](QAccessibleInterface* node, QAccessibleInterface* parent, int index) {
        // A missing child cannot describe itself, so the line names its parent and the index. The
        // return keeps the code below from using the null.
        if (!node) {
            faults.append(QStringLiteral("%1 counts %2 children but gives none at %3")
                              .arg(describeNode(parent)).arg(parent->childCount()).arg(index));
            return;
        }
        const auto* view = qobject_cast<const QAbstractItemView*>(node->object());
        // Only too few is a fault, since a view may add children such as headers: for 3 rows of 2
        // columns, 4 children are reported and 8 are not.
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
        // Nodes such as list rows have no widget of their own, so the climb goes up to the nearest
        // node that has one. That first widget decides, and nothing is reported if there is none.
        for (QAccessibleInterface* each = node; each; each = each->parent()) {
            if (auto* widget = qobject_cast<const QWidget*>(each->object())) {
                // `isVisible()` is also false when an ancestor is hidden, so there is no need to
                // climb further.
                if (!widget->isVisible())
                    showing.append(describeNode(node));
                return;
            }
        }
    });
    return showing;
}

QStringList namelessControls(QAccessibleInterface* root)
{
    return nodesWhere(root, [](QAccessibleInterface* node) {
        // A read-only text field is there to be read, not operated, so it may go without a name.
        const bool readOnlyText = node->role() == QAccessible::EditableText && node->state().readOnly;
        return isControl(node->role()) && !readOnlyText && !saysSomething(node->text(QAccessible::Name));
    });
}

QStringList decorativeText(QAccessibleInterface* root)
{
    return nodesWhere(root, [](QAccessibleInterface* node) {
        // An empty name is not reported here: nothing would be read out for it.
        const QString name = node->text(QAccessible::Name).trimmed();
        return node->role() == QAccessible::StaticText && !name.isEmpty() && !saysSomething(name);
    });
}

QStringList buttonsOfTheWrongKind(QAccessibleInterface* root)
{
    return nodesWhere(root, [](QAccessibleInterface* node) {
        const auto* button = qobject_cast<const QAbstractButton*>(node->object());
        if (!button)
            return false;
        if (node->role() == QAccessible::CheckBox)
            return !qobject_cast<const QCheckBox*>(button);
        // A button of another class may still read as a radio button if it is auto-exclusive,
        // since it then acts as one of a set.
        if (node->role() == QAccessible::RadioButton)
            return !qobject_cast<const QRadioButton*>(button) && !button->autoExclusive();
        return false;
    });
}

QStringList disclosuresWithoutState(QAccessibleInterface* root, const Disclosed& disclosed)
{
    return nodesWhere(root, [&disclosed](QAccessibleInterface* node) {
        const QObject* object = node->object();
        if (!object)
            return false;
        // The caller's answer comes first; the property is looked at only when that gives none. A
        // missing or non-bool property leaves `open` empty, and the node is passed over.
        std::optional<bool> open = disclosed ? disclosed(object) : std::nullopt;
        if (const QVariant property = object->property("open"); !open && property.typeId() == QMetaType::Bool)
            open = property.toBool();
        if (!open)
            return false;
        const QAccessible::State state = node->state();
        // All three flags must agree. An open part has to be expandable and expanded but not
        // collapsed; a closed one expandable and collapsed but not expanded.
        return !state.expandable || state.expanded != *open || state.collapsed == *open;
    });
}

QStringList pickersNamedByValue(QAccessibleInterface* root)
{
    return nodesWhere(root, [](QAccessibleInterface* node) {
        const QString name = node->text(QAccessible::Name);
        // A combo box is reported when its name equals its value, and also when it has no value,
        // since its choice is then not read out at all.
        if (node->role() == QAccessible::ComboBox)
            return node->text(QAccessible::Value).isEmpty() || name == node->text(QAccessible::Value);
        // A menu button whose name is the choice its menu has checked is a picker read as its value.
        const auto* button = qobject_cast<const QAbstractButton*>(node->object());
        // Direct children only, so a menu belonging to something nested deeper in the button is
        // not taken for its own.
        const QMenu* menu = button ? button->findChild<QMenu*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
        if (!menu)
            return false;
        const QList<QAction*> items = menu->actions();
        // The "&" that marks a shortcut key is removed first, so a checked "&Daily" matches the
        // name "Daily".
        return std::any_of(items.begin(), items.end(), [&name](const QAction* item) {
            return item->isChecked() && QString(item->text()).remove(QLatin1Char('&')) == name;
        });
    });
}

QStringList hiddenPlaceholders(QAccessibleInterface* root)
{
    return nodesWhere(root, [](QAccessibleInterface* node) {
        const QObject* object = node->object();
        // The three editor classes share no base that offers a placeholder, so each is tried in
        // turn; for other objects this stays empty and the node is skipped.
        QString placeholder;
        if (const auto* edit = qobject_cast<const QTextEdit*>(object))
            placeholder = edit->placeholderText();
        else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(object))
            placeholder = plain->placeholderText();
        else if (const auto* line = qobject_cast<const QLineEdit*>(object))
            placeholder = line->placeholderText();
        if (placeholder.isEmpty())
            return false;
        // Either the name or the description may carry the placeholder, and it may be part of a
        // longer text.
        return !node->text(QAccessible::Name).contains(placeholder)
            && !node->text(QAccessible::Description).contains(placeholder);
    });
}

QStringList showingWhileScrolledOut(QAccessibleInterface* root)
{
    return nodesWhere(root, [](QAccessibleInterface* node) {
        // Qt's own interfaces cannot say so; ours must.
        if (!QString::fromLatin1(typeid(*node).name()).contains(QLatin1String("keldra")))
            return false;
        // A widget that is hidden or has no size would have an empty region anyway, so it is left
        // out to keep scrolling the likely cause.
        const auto* widget = qobject_cast<const QWidget*>(node->object());
        if (!widget || !widget->isVisible() || widget->size().isEmpty() || node->state().offscreen)
            return false;
        // The region is what remains after clipping by the parents: a widget scrolled fully out
        // still counts as visible to Qt but has nothing left here, while one showing a single row
        // of pixels passes.
        return widget->visibleRegion().isEmpty();
    });
}

} // namespace keldra::test
