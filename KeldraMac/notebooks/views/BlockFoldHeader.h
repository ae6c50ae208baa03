#pragma once

#include "ui/PaletteWidgets.h"

#include <QAbstractButton>

class QHBoxLayout;
class QLabel;

namespace keldra {

class RevealClip;

// The header of a foldable block (code, data, a data file): a chevron, a symbol and the labels the
// block adds, all one button in the secondary colour. It folds and unfolds the content it is given,
// which starts folded, in an ease of its height and opacity over 0.15 s; the block lays out the
// holder of that content in its place.
// Assistive tools read it as one button named by its labels, expanded or collapsed.
class BlockFoldHeader : public QAbstractButton {
    Q_OBJECT
    // Read by assistive tools as the header's expanded state.
    Q_PROPERTY(bool open READ expanded NOTIFY expandedChanged)

public:
    BlockFoldHeader(const QString& symbol, int symbolSize, QWidget* content, QWidget* parent = nullptr);

    bool expanded() const { return expanded_; }
    // Holds the content, clipped to the height it shows while it folds or unfolds.
    RevealClip* contentHolder() const { return holder_; }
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
    // The labels' texts, one after another, name the header unless its block names it.
    void nameAfter(const QString& text);

    QWidget* content_;
    RevealClip* holder_;
    QHBoxLayout* row_ = nullptr;
    QLabel* chevron_ = nullptr;
    bool expanded_ = false;
    bool stretched_ = false;
    QString shownText_;
};

} // namespace keldra
