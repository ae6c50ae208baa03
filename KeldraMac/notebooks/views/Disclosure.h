#pragma once

#include <QString>

class QFont;
class QToolButton;
class QWidget;

namespace keldra::Disclosure {

// A borderless "▸ title" button that shows and hides the content, which starts hidden.
QToolButton* toggle(const QString& objectName, const QString& title, const QFont& font, QWidget* content,
                    QWidget* parent);

} // namespace keldra::Disclosure
