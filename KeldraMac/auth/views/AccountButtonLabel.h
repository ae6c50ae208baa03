#pragma once

#include <QWidget>

namespace keldra {

class ProgressSpinner;

// The face of the login screen's account buttons: a rounded plate 44 high and 260 wide, wider when
// its title needs it at the user's font, white with green text for the primary action, translucent
// white with white text otherwise; a spinner replaces the title while busy. Only a window too narrow
// for the whole title clips it.
class AccountButtonLabel : public QWidget {
    Q_OBJECT

public:
    AccountButtonLabel(QString title, bool isPrimary, bool isBusy, QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    bool isPrimary() const { return isPrimary_; }
    bool isBusy() const { return isBusy_; }
    // The title as it is drawn at the current width, elided only when it does not fit.
    QString displayedTitle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect titleArea() const;

    QString title_;
    bool isPrimary_;
    bool isBusy_;
};

} // namespace keldra
