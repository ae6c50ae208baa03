#pragma once

#include <QString>
#include <QToolButton>

namespace keldra {

// A form row's picker: the current choice with a small up-down mark, opening the menu of choices.
// Assistive tools read it as a combo box named by what it chooses ("Type"), whose value is the
// choice ("Design"), not as a button named by its value.
class MenuPicker : public QToolButton {
    Q_OBJECT

public:
    explicit MenuPicker(QWidget* parent = nullptr);

    // What the picker chooses, as its row's label names it, and the choice it shows.
    void setChoice(const QString& label, const QString& choice);
    const QString& choice() const { return choice_; }

private:
    QString choice_;
};

} // namespace keldra
