#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace keldra {

// One informational sentence after an information symbol. The text wraps onto as many lines as it
// needs; the symbol stays level with its first line.
class ActionNoticeLine : public QWidget {
    Q_OBJECT

public:
    explicit ActionNoticeLine(const QString& text, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);

    QLabel* symbolLabel() const { return symbol_; }
    QLabel* textLabel() const { return text_; }

private:
    QLabel* symbol_;
    QLabel* text_;
};

} // namespace keldra
