#pragma once

#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace keldra {

// The rounded list that holds the account rows, with a divider before every row but the first.
class ProfileAccountList : public QWidget {
    Q_OBJECT

public:
    explicit ProfileAccountList(QWidget* parent = nullptr);

    // Shows exactly these rows in this order; rows it held before and not named are not deleted.
    void setRows(const std::vector<QWidget*>& rows);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* layout_;
    std::vector<QWidget*> rows_;
};

} // namespace keldra
