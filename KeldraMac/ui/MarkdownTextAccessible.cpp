/*
 * Gives assistive technology a text interface over a MarkdownText and reports changes to its text.
 * Qt asks the registered factory for a widget's interface, which reads the plain text from the
 * widget whenever it is needed and keeps no copy. Changes are told as insert or update events
 * through one replaceable sink that all views share.
 */
#include "ui/MarkdownTextAccessible.h"

#include "ui/AccessibilityHiding.h"
#include "ui/MarkdownText.h"
#include "ui/ReadOnlyTextAccessible.h"
#include "ui/ScrollAwareAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include <utility>

namespace keldra::markdown_text_accessible {

namespace {

class MarkdownTextInterface : public ScrollAwareAccessible, public ReadOnlyTextAccessible {
public:
    explicit MarkdownTextInterface(MarkdownText* text) : ScrollAwareAccessible(text, QAccessible::StaticText) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The caller casts the void pointer straight back to the text interface, so it must point
        // at that base, which need not lie where the object begins.
        return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface*>(this)
                                                  : QAccessibleWidget::interface_cast(type);
    }

    QString plain() const override { return static_cast<const MarkdownText*>(widget())->toPlainText(); }
    using ReadOnlyTextAccessible::text;
    QString text(QAccessible::Text t) const override { return QAccessibleWidget::text(t); }
};

Sink sink = &QAccessible::updateAccessibility;

QAccessibleInterface* markdownTextFactory(const QString&, QObject* object)
{
    auto* text = qobject_cast<MarkdownText*>(object);
    return text && !accessibility::isHidden(text) ? new MarkdownTextInterface(text) : nullptr;
}

} // namespace

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory(markdownTextFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

Sink setSink(Sink replacement)
{
    return std::exchange(sink, replacement);
}

void announceChange(MarkdownText& text, const QString& before, const QString& after)
{
    if (before == after)
        return;
    // From "Hel" to "Hello" inserts "lo" at 3; from "Hello" to "Hel" is an update of the whole
    // text.
    if (after.startsWith(before)) {
        QAccessibleTextInsertEvent grown(&text, int(before.size()), after.mid(before.size()));
        sink(&grown);
        return;
    }
    QAccessibleTextUpdateEvent rewritten(&text, 0, before, after);
    sink(&rewritten);
}

} // namespace keldra::markdown_text_accessible
