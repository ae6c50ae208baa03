#pragma once

#include <QWidget>

class QLabel;

namespace keldra {

// The title row of the list screens: the serif title, never cut, then the screen's own controls
// pushed to the trailing edge.
class MacListNavHeader : public QWidget {
    Q_OBJECT

public:
    // trailing may be null; the header takes ownership of it.
    MacListNavHeader(QString title, QWidget* trailing, QWidget* parent = nullptr);

    QString title() const;
    QWidget* trailing() const { return trailing_; }

private:
    void applyColors();

    QLabel* title_;
    QWidget* trailing_;
};

} // namespace keldra
