#pragma once

#include <QObject>

class QLabel;
class QWidget;

namespace keldra {

// Keeps a row's title at its full width while the words after it can give way: a box layout
// shrinks every item alike, so those words are held to the width the title leaves them. Only
// once they are gone does the title give way. Lives as long as the row.
class TitleFirstFit final : public QObject {
public:
    // `after` follows `title` in `row`'s box layout.
    static void install(QWidget& row, QLabel& title, QLabel& after);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TitleFirstFit(QWidget& row, QLabel& title, QLabel& after);
    void fit();

    QWidget& row_;
    QLabel& title_;
    QLabel& after_;
};

} // namespace keldra
