#include "notebooks/views/Disclosure.h"

#include "ui/DisclosureToggle.h"

namespace keldra::Disclosure {

QToolButton* toggle(const QString& objectName, const QString& title, const QFont& font, QWidget* content,
                    QWidget* parent)
{
    auto* button = new DisclosureToggle(title, font, content, parent);
    button->setObjectName(objectName);
    return button;
}

} // namespace keldra::Disclosure
