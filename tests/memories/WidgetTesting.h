#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

#include <stdexcept>

namespace keldra::test {

// Types the text into the field one key press at a time, as the keyboard would.
inline void typeInto(QWidget& field, const QString& text)
{
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(&field, &press);
    }
}

// The descendant of that object name; a missing one ends the test with its name.
template <typename T = QWidget>
T& namedChild(QWidget& parent, const char* name)
{
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        throw std::logic_error(name);
    return *found;
}

} // namespace keldra::test
