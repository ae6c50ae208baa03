#pragma once

#include "ui/PaletteWidgets.h"

#include <QAbstractButton>

class QHBoxLayout;
class QLabel;

namespace keldra {

// The header of a foldable block (code, data, a data file): a chevron, a symbol and the labels the
// block adds, all one button in the secondary colour. It folds and unfolds the content it is given,
// which starts folded.
class BlockFoldHeader : public QAbstractButton {
    Q_OBJECT

public:
    BlockFoldHeader(const QString& symbol, int symbolSize, QWidget* content, QWidget* parent = nullptr);

    bool expanded() const { return expanded_; }
    void setExpanded(bool expanded);
    // Adds a label after the ones before it.
    QLabel* addLabel(const QString& objectName, const QString& text, const QFont& font, PaletteWidgets::Role colour);
    // A label that takes the room left and ends with "…" where its text does not fit.
    QLabel* addTruncatedLabel(const QString& objectName, const QString& text, const QFont& font,
                              PaletteWidgets::Role colour);

signals:
    void expandedChanged(bool expanded);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintChevron();

    QWidget* content_;
    QHBoxLayout* row_ = nullptr;
    QLabel* chevron_ = nullptr;
    bool expanded_ = false;
    bool stretched_ = false;
};

} // namespace keldra
