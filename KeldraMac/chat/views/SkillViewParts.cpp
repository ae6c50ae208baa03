#include "chat/views/SkillViewParts.h"

#include "ui/Labels.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QWidget>

namespace keldra::skill_view_parts {

void clearRows(QLayout& rows)
{
    while (QLayoutItem* item = rows.takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
}

QLabel* rowLabel(const QString& objectName, const QFont& font, QWidget* row)
{
    QLabel* label = Labels::plainText(objectName, font, row);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setForegroundRole(QPalette::WindowText);
    return label;
}

bool cancelOnEscape(const QKeyEvent& event, const std::function<void()>& cancel)
{
    if (event.key() != Qt::Key_Escape || !cancel)
        return false;
    cancel();
    return true;
}

} // namespace keldra::skill_view_parts
