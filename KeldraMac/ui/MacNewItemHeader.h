#pragma once

#include <QWidget>

#include <vector>

class QLabel;

namespace keldra {

// The centred heading of a new-item page: a large symbol, a serif title, a sentence of
// explanation that wraps as far as it needs, and the page's buttons side by side. Assistive tools
// read the title as the page's heading and pass the symbol by.
class MacNewItemHeader : public QWidget {
    Q_OBJECT

public:
    MacNewItemHeader(QString symbol, QString title, QString message, std::vector<QWidget*> actions,
                     QWidget* parent = nullptr);

    QLabel* iconLabel() const { return icon_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* messageLabel() const { return message_; }

private:
    void restyle();

    QString symbol_;
    QLabel* icon_;
    QLabel* title_;
    QLabel* message_;
};

} // namespace keldra
