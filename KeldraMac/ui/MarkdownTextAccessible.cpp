#include "ui/MarkdownTextAccessible.h"

#include "ui/AccessibilityHiding.h"
#include "ui/MarkdownText.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include <utility>

namespace keldra::markdown_text_accessible {

namespace {

class MarkdownTextInterface : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit MarkdownTextInterface(MarkdownText* text) : QAccessibleWidget(text, QAccessible::StaticText) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface*>(this)
                                                  : QAccessibleWidget::interface_cast(type);
    }

    QString plain() const { return static_cast<const MarkdownText*>(widget())->toPlainText(); }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.offscreen = accessibility::isScrolledOut(widget());
        return state;
    }

    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        return plain().mid(startOffset, endOffset - startOffset);
    }
    QString text(QAccessible::Text t) const override { return QAccessibleWidget::text(t); }
    int characterCount() const override { return int(plain().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }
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
    if (after.startsWith(before)) {
        QAccessibleTextInsertEvent grown(&text, int(before.size()), after.mid(before.size()));
        sink(&grown);
        return;
    }
    QAccessibleTextUpdateEvent rewritten(&text, 0, before, after);
    sink(&rewritten);
}

} // namespace keldra::markdown_text_accessible
