#pragma once

#include <QObject>

#include <vector>

class QLabel;
class QWidget;

namespace keldra {

// Keeps a row's title at its full width while what follows it gives way: a box layout shrinks
// every item alike, so the items after the title are held to the width the title leaves them,
// the first of them given up first. Only once they are all gone does the title give way. Lives as
// long as the row.
class TitleFirstFit final : public QObject {
public:
    // `after` follow `title` in `row`'s box layout, in the order they give way.
    static void install(QWidget& row, QLabel& title, std::vector<QWidget*> after);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TitleFirstFit(QWidget& row, QLabel& title, std::vector<QWidget*> after);
    void fit();

    QWidget& row_;
    QLabel& title_;
    std::vector<QWidget*> after_;
};

} // namespace keldra
