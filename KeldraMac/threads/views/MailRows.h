#pragma once

#include "threads/MailRow.h"
#include "ui/Color.h"

#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;

namespace keldra {

// The shared fills of the action sheet and its pages: the primary colour at 0.06 and 0.12.
const Color& mailFill();
const Color& mailHairline();

// A rounded card of full-width rows, each a title, an optional detail line and a chevron, with
// hairlines between them. The first row's title is bold. Only enabled rows call onTap.
class MailRows : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal disabledOpacity = 0.45;

    MailRows(std::vector<MailRow> rows, std::function<void(const MailRow&)> onTap, QWidget* parent = nullptr);

    const std::vector<MailRow>& rows() const { return rows_; }
    void setRows(std::vector<MailRow> rows);
    // The row buttons, in the order of the rows.
    const std::vector<QAbstractButton*>& buttons() const { return buttons_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    QAbstractButton* makeButton(const MailRow& row, bool isFirst);

    std::vector<MailRow> rows_;
    std::function<void(const MailRow&)> onTap_;
    std::vector<QAbstractButton*> buttons_;
};

} // namespace keldra
