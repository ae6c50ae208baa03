#pragma once

#include <QObject>
#include <QRectF>
#include <QString>

#include <optional>

namespace keldra {

// Which row of a list is swiped open, shared by the rows of one list. Holding one identifier, it
// lets at most one row be open: a row that opens takes the place of the one open before.
class SwipeRowCoordinator : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const std::optional<QString>& openRowID() const { return openRowID_; }
    void setOpenRowID(std::optional<QString> id);
    QRectF openFrame() const { return openFrame_; }
    void setOpenFrame(QRectF frame);

signals:
    void openRowIDChanged();
    void openFrameChanged();

private:
    std::optional<QString> openRowID_;
    QRectF openFrame_;
};

} // namespace keldra
