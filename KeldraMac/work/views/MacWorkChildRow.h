#pragma once

#include "work/WorkAsset.h"
#include "work/WorkStatusResult.h"

#include <QAbstractButton>

class QLabel;

namespace keldra {

// One document of a work card: its kind's symbol, title and kind, and its own status. The title
// is semibold while the active tab shows the document. One button; the card decides what a click
// does.
class MacWorkChildRow : public QAbstractButton {
    Q_OBJECT

public:
    MacWorkChildRow(const WorkAsset& asset, const WorkStatusResult& status, bool isSelected, bool isOpen,
                    QWidget* parent = nullptr);

    const QString& assetId() const { return assetId_; }
    bool isOpen() const { return isOpen_; }
    QLabel* titleLabel() const { return title_; }

    static QString accessibleLabel(const WorkAsset& asset, const WorkStatusResult& status);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString assetId_;
    bool isOpen_;
    QLabel* title_;
};

} // namespace keldra
