#pragma once

#include <QEasingCurve>
#include <QWidget>

#include <optional>

namespace keldra {

// Holds one part at its own size and shows as much of it, from the top or the leading edge, as its
// shown extent (a height, or a width for a horizontal clip): the part keeps its layout while the
// holder opens, closes or follows a change of the part's size over a time, through
// motion::animate. Closed, the holder is hidden; at rest it takes the part's size and follows its
// changes, so nothing is held once a run ends.
class RevealClip : public QWidget {
    Q_OBJECT

public:
    explicit RevealClip(QWidget* part = nullptr, QWidget* parent = nullptr,
                        Qt::Orientation orientation = Qt::Vertical);

    // The part is owned from then on; the one before it is deleted. Shown at once at its size.
    void setPart(QWidget* part);
    QWidget* part() const { return part_; }

    bool isOpen() const { return open_; }
    // Opens to the part's extent or closes to nothing, from the extent shown now.
    void setOpen(bool open, int milliseconds = 0, const QEasingCurve& curve = {});
    // Moves from the given extent to the part's, after the part changed.
    void settleFrom(int extent, int milliseconds, const QEasingCurve& curve);
    // The extent shown now, between two while a run goes.
    int shownExtent() const;
    bool isMoving() const { return moving_.has_value(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return orientation_ == Qt::Vertical; }
    int heightForWidth(int width) const override;

signals:
    // A run came to its end (also one given no time); a closed clip is hidden by then.
    void settled();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The part's own extent: its height at the given width, or its width.
    int partExtent(int width) const;
    int extentAt(int width) const;
    void run(int from, int milliseconds, const QEasingCurve& curve);
    void placePart();

    Qt::Orientation orientation_;
    QWidget* part_ = nullptr;
    bool open_ = true;
    std::optional<qreal> moving_;
};

} // namespace keldra
