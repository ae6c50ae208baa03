#pragma once

#include <QColor>
#include <QString>
#include <QToolButton>

#include <functional>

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
    // Draws the symbol after the choice, in the colour of the current appearance, in place of
    // the up-down mark.
    void setMark(const QString& symbol, int pointSize, std::function<QColor()> colour);

private:
    void showChoice();
    void paintMark();

    QString choice_;
    QString mark_;
    int markSize_ = 0;
    std::function<QColor()> markColour_;
};

} // namespace keldra
