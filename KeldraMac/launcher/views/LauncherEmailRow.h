#pragma once

#include "api/models/EmailSearchItem.h"

#include <QFrame>

class QLabel;

namespace keldra {

// One email in the launcher's search: its subject, sender and snippet, and the account it came from
// when the search spans more than one. Clicking it, or Return while it has the focus, opens it.
class LauncherEmailRow : public QFrame {
    Q_OBJECT

public:
    LauncherEmailRow(EmailSearchItem item, bool showAccount, QWidget* parent = nullptr);

    const EmailSearchItem& item() const { return item_; }

signals:
    void opened(const keldra::EmailSearchItem& item);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColors();

    EmailSearchItem item_;
    QLabel* subject_;
    QLabel* sender_;
    QLabel* snippet_;
    bool hovered_ = false;
};

} // namespace keldra
