#include "notebooks/views/Disclosure.h"

#include "ui/Labels.h"

#include <QToolButton>

namespace keldra::Disclosure {

QToolButton* toggle(const QString& objectName, const QString& title, const QFont& font, QWidget* content,
                    QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(Labels::menuText(title));
    button->setFont(font);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setArrowType(Qt::RightArrow);
    button->setAutoRaise(true);
    button->setCheckable(true);
    content->hide();
    QObject::connect(button, &QToolButton::toggled, content, [button, content](bool open) {
        button->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        content->setVisible(open);
    });
    return button;
}

} // namespace keldra::Disclosure
