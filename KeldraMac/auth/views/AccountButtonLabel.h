#pragma once

#include <QWidget>

namespace keldra {

class ProgressSpinner;

// The face of the login screen's account buttons: a 260 by 44 rounded plate, white with green text
// for the primary action, translucent white with white text otherwise; a spinner replaces the title
// while busy.
class AccountButtonLabel : public QWidget {
    Q_OBJECT

public:
    AccountButtonLabel(QString title, bool isPrimary, bool isBusy, QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    bool isPrimary() const { return isPrimary_; }
    bool isBusy() const { return isBusy_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    bool isPrimary_;
    bool isBusy_;
};

} // namespace keldra
