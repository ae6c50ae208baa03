#pragma once

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace keldra {

// A vertical column of keyed rows that builds only the rows near the visible part of the scroll
// area it sits in (every row when it sits in none). A row further away is released and its last
// measured height keeps its place. Rows whose key stays across setKeys are kept and brought up to
// date in place, so what they hold (caret, undo, input method, folds) survives; a row holding the
// focus is never released. Rows fill the column's width inside its contents margins.
class LazyColumn : public QWidget {
    Q_OBJECT

public:
    struct Delegate {
        // A new row for the key.
        std::function<QWidget*(const QString& key, QWidget* parent)> make;
        // Brings a built row up to date with its key's current value; may be empty.
        std::function<void(QWidget* row, const QString& key)> update;
    };

    // The height a row that was never built is given.
    static constexpr int estimatedHeight = 120;

    explicit LazyColumn(Delegate delegate, QWidget* parent = nullptr);

    void setKeys(const QStringList& keys);
    const QStringList& keys() const { return keys_; }
    // A widget above the rows, always built; the column takes it over.
    void setHeader(QWidget* header);
    void setSpacing(int spacing);
    // How far beyond the visible part rows are still built, in points.
    void setOverscan(int overscan);

    // The built row of the key; none when it is not built.
    QWidget* row(const QString& key) const;
    // The keys of the built rows, in order.
    QStringList builtKeys() const;

    // Builds, releases and places rows now rather than at the next turn of the event loop.
    void layOutNow();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A built row was placed or moved, in the column's coordinates.
    void rowPlaced(const QString& key, const QRect& frame);
    // A built row was released, or its key went away.
    void rowRemoved(const QString& key);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void scheduleLayout();
    void followScrollArea();
    std::optional<QRect> visibleBand() const;
    int place(QWidget& widget, int y, int width);
    QWidget* build(const QString& key);
    void release(const QString& key);
    bool holdsFocus(const QWidget& row) const;

    Delegate delegate_;
    QStringList keys_;
    QHash<QString, QWidget*> built_;
    QHash<QString, QRect> placed_;
    QHash<QString, int> heights_;
    QPointer<QWidget> header_;
    QPointer<QWidget> viewport_;
    int spacing_ = 0;
    int overscan_ = 600;
    int totalHeight_ = 0;
    bool pending_ = false;
};

} // namespace keldra
