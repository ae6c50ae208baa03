/*
 * Builds the frame of a field row once and leaves its parts to the caller, who fills the layout
 * given by install() and empties it with clear() before filling it again.
 */
#include "codebase/views/CodebaseRow.h"

#include "ui/FieldRow.h"
#include "ui/LayoutItems.h"

#include <QCoreApplication>
#include <QVBoxLayout>
#include <QWidget>

namespace keldra::codebase_row {

QString label()
{
    return QCoreApplication::translate("CodebaseRow", "Codebase");
}

QVBoxLayout* install(QWidget& section)
{
    section.setObjectName(QStringLiteral("codebase-section"));
    // The section must not have a layout yet, since Qt refuses a second one on the same widget.
    auto* layout = new QVBoxLayout(&section);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* column = new QWidget;
    auto* parts = new QVBoxLayout(column);
    parts->setContentsMargins(0, 0, 0, 0);
    parts->setSpacing(4);
    layout->addWidget(new FieldRow(label(), column, &section));
    return parts;
}

void clear(QVBoxLayout& parts)
{
    discardLayoutItems(parts);
}

} // namespace keldra::codebase_row
