#pragma once

#include "api/models/ToolUseItem.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace keldra {

// The tool calls of an answer as a small card: folded, a headline and one chip per distinct tool;
// open, every call with its symbol, label and, for notebook tools, a one-line outcome. A failed
// call shows only in the red of its symbol. The only state it owns is whether it is open.
class MacToolUseRow : public QWidget {
    Q_OBJECT

public:
    explicit MacToolUseRow(std::vector<ToolUseItem> tools, QWidget* parent = nullptr);

    const std::vector<ToolUseItem>& tools() const { return tools_; }
    void setTools(std::vector<ToolUseItem> tools);
    bool isExpanded() const { return isExpanded_; }
    // What a click on the header does: the card opens or folds over a short ease, at once when the
    // user asks for less motion.
    void toggle();
    static constexpr int openingMilliseconds = 200;
    // The chevron's turn in degrees: 0 folded, 180 open.
    qreal chevronAngle() const { return chevronAngle_; }

    QString headline() const;
    // One (label, count) per distinct label, in order of first occurrence.
    std::vector<std::pair<QString, int>> groupedLabels() const;
    static QString chipText(const QString& label, int count);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void settleOpening();
    void paintChevron();

    std::vector<ToolUseItem> tools_;
    bool isExpanded_ = false;
    qreal chevronAngle_ = 0;
    QWidget* header_ = nullptr;
    QLabel* headlineLabel_ = nullptr;
    QLabel* chevron_ = nullptr;
    QWidget* body_ = nullptr;
    // A picture of the part that is leaving, while the card opens or folds.
    QLabel* leaving_ = nullptr;
    QVBoxLayout* column_ = nullptr;
};

} // namespace keldra
