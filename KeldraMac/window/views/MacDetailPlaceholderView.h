#pragma once

#include <QWidget>

class QLabel;

namespace keldra {

// The detail column's quiet prompt for a section with nothing chosen: a large symbol over one line
// of serif text.
class MacDetailPlaceholderView : public QWidget {
    Q_OBJECT

public:
    MacDetailPlaceholderView(QString symbol, QString text, QWidget* parent = nullptr);

    const QString& symbol() const { return symbol_; }
    QString text() const;

private:
    void restyle();

    QString symbol_;
    QLabel* icon_;
    QLabel* label_;
};

} // namespace keldra
