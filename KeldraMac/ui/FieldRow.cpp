/*
 * Lays a label beside a content widget and keeps it level with the content's first line of text.
 * An event filter on the content and the row's own resize both lead to alignLabel, which finds the
 * topmost text-bearing child and pushes the label down through its top margin. The first row built
 * also installs the factory that describes rows to assistive tools.
 */
#include "ui/FieldRow.h"

#include "ui/AccessibilityHiding.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/ScrollAwareAccessible.h"
#include "ui/PaletteWidgets.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace keldra {

namespace {

// The row is one group holding its label and its content, named by the label it shows.
class FieldRowAccessible : public ScrollAwareAccessible {
public:
    explicit FieldRowAccessible(FieldRow* row)
        : ScrollAwareAccessible(row, QAccessible::Grouping)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        QString text = QAccessibleWidget::text(kind);
        // A name set on the row itself wins; the label's text fills in only when there is none.
        if (kind == QAccessible::Name && text.isEmpty())
            text = static_cast<const FieldRow*>(widget())->labelView()->text();
        return text;
    }
};

QAccessibleInterface* fieldRowFactory(const QString& className, QObject* object)
{
    // The factory is asked about widgets of other classes too, so the class name is checked before
    // the cast.
    if (className != QLatin1String(FieldRow::staticMetaObject.className()))
        return nullptr;
    auto* row = static_cast<FieldRow*>(object);
    return accessibility::isHidden(row) ? nullptr : new FieldRowAccessible(row);
}

} // namespace

FieldRow::FieldRow(const QString& label, QWidget* value, QWidget* parent)
    : QWidget(parent)
    , label_(PaletteWidgets::text(QStringLiteral("field-row-label"), Fonts::system(13), &Palette::secondaryLabel, this))
    , value_(value)
{
    [[maybe_unused]] static const bool described = (QAccessible::installFactory(fieldRowFactory), true);
    label_->setText(label);
    label_->setFixedWidth(labelWidth);
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(label_, 0, Qt::AlignTop);
    value_->setParent(this);
    layout->addWidget(value_, 1, Qt::AlignTop);
    value_->installEventFilter(this);
}

bool FieldRow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == value_ && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize))
        alignLabel();
    return QWidget::eventFilter(watched, event);
}

void FieldRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    alignLabel();
}

void FieldRow::alignLabel()
{
    // The topmost control or text of the content holds its first line.
    QWidget* first = nullptr;
    int firstTop = 0;
    for (QWidget* child : value_->findChildren<QWidget*>()) {
        const bool holdsText = qobject_cast<QLabel*>(child) || qobject_cast<QLineEdit*>(child) ||
                               qobject_cast<QAbstractButton*>(child) || qobject_cast<QComboBox*>(child) ||
                               qobject_cast<QAbstractSpinBox*>(child) || qobject_cast<QAbstractScrollArea*>(child);
        // A child hidden itself, or through a parent inside the content, must not set the line the
        // label follows.
        if (!holdsText || child->isHidden() || !child->isVisibleTo(value_))
            continue;
        const int top = child->mapTo(value_, QPoint(0, 0)).y();
        if (!first || top < firstTop) {
            first = child;
            firstTop = top;
        }
    }
    int offset = 0;
    if (first) {
        // Single-line controls centre their text; a text area starts with a line at its top.
        const int lineHeight = first->fontMetrics().height();
        // The cap of 12 over the line height covers both cases: with 16-pixel lines a 28-pixel
        // field has its centre at 14, and a 200-pixel text area also at 14, not 100.
        const int lineBox = std::min(first->height(), lineHeight + 12);
        const int centre = value_->mapTo(this, QPoint(0, firstTop)).y() + lineBox / 2;
        // For that field at the content's top and a 16-pixel label line, 14 - 8 gives a margin of
        // 6; a negative result is held at 0.
        offset = std::max(0, centre - label_->fontMetrics().height() / 2 - value_->mapTo(this, QPoint(0, 0)).y());
    }
    // This runs at each resize and layout request of the content, so an unchanged margin is left
    // alone.
    if (label_->contentsMargins().top() != offset) {
        label_->setContentsMargins(0, offset, 0, 0);
        // Taller at once, not only after the next layout pass.
        label_->resize(label_->width(), label_->heightForWidth(label_->width()));
    }
}

} // namespace keldra
