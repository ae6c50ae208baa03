#pragma once

#include <QColor>
#include <QString>
#include <QToolButton>

#include <functional>
#include <optional>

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
    // A symbol of the choice before its text, in its own tint; none by default.
    void setChoiceSymbol(const QString& name, const QColor& tint);
    // The up-down mark's colour, asked at each paint; the tertiary label colour by default.
    void setMarkColour(std::function<QColor()> colour);
    QColor markColour() const { return markColour_(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Symbol {
        QString name;
        QColor tint;
    };

    QString choice_;
    std::optional<Symbol> symbol_;
    std::function<QColor()> markColour_;
};

} // namespace keldra
