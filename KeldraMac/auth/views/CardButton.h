#pragma once

#include "ui/Color.h"

#include <QAbstractButton>

class QLabel;

namespace keldra {

class ProgressSpinner;

// A full-width button drawn as a card: an optional progress indicator, a symbol and a title in
// one colour, centred on the card background inside a rounded border.
class CardButton : public QAbstractButton {
    Q_OBJECT

public:
    CardButton(const QString& symbol, const QString& title, Color color, QWidget* parent = nullptr);

    void setBusy(bool busy);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    QString symbol_;
    Color color_;
    ProgressSpinner* progress_;
    QLabel* icon_;
    QLabel* title_;
};

} // namespace keldra
