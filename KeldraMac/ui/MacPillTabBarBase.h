#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;

namespace keldra {

// The drawing and the layout of MacPillTabBar, by tab position: a row of capsule pills on a
// capsule track, the selected pill raised in white and tinted in the accent. When the labelled row
// does not fit, tabs with a symbol show the symbol alone, with the text as tooltip.
class MacPillTabBarBase : public QWidget {
    Q_OBJECT

public:
    struct Pill {
        QString label;
        std::optional<QString> icon;
    };
    // The title's size and the padding above and below it; a bar over a reader's parts is larger.
    struct Metrics {
        int titleSize = 13;
        qreal verticalPadding = 7;
    };

    const Metrics& metrics() const { return metrics_; }
    void setMetrics(const Metrics& metrics);

    // Whether the labelled row is wider than the bar now.
    bool isCompact() const { return compact_; }
    const std::optional<std::size_t>& selectedIndex() const { return selected_; }
    QAbstractButton* pillButton(std::size_t index) const { return buttons_.at(index); }
    std::size_t pillCount() const { return buttons_.size(); }
    // How far the pill shows raised: 1 for the selected one, between while the selection moves.
    qreal pillRaise(std::size_t index) const;
    // The width the row needs in each form, track included.
    int labelledWidth() const;
    int compactWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    MacPillTabBarBase(std::vector<Pill> pills, std::optional<std::size_t> selected, std::function<void(std::size_t)> select,
                      QWidget* parent);
    // With a duration the raised look eases from the pill it was on; a selection the owner gives
    // back while a click is reported eases ease-in-out over 0.15 s without one.
    void setSelectedIndex(std::optional<std::size_t> selected, int milliseconds = 0);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void pick(const std::function<void(std::size_t)>& select, std::size_t index);
    int rowWidth(bool compact) const;
    void layoutPills();

    std::vector<Pill> pills_;
    Metrics metrics_;
    std::optional<std::size_t> selected_;
    std::vector<QAbstractButton*> buttons_;
    bool compact_ = false;
    // While the owner hears of a click.
    bool picking_ = false;
};

} // namespace keldra
