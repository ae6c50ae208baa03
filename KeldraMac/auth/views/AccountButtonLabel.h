#pragma once

#include <QStringList>
#include <QWidget>

namespace keldra {

class ProgressSpinner;

// The face of the login screen's account buttons: a rounded plate of 260 by 44, white with green
// text for the primary action, translucent white with white text otherwise; a spinner replaces the
// title while busy. A title too wide for one line wraps, and what the plate cannot hold is cut off
// with an ellipsis.
class AccountButtonLabel : public QWidget {
    Q_OBJECT

public:
    AccountButtonLabel(QString title, bool isPrimary, bool isBusy, QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    bool isPrimary() const { return isPrimary_; }
    bool isBusy() const { return isBusy_; }
    // The title's lines as they are drawn, the last elided only when the plate cannot hold the rest.
    QStringList displayedLines() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    bool isPrimary_;
    bool isBusy_;
};

} // namespace keldra
