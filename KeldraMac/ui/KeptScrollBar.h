#pragma once

#include <QImage>
#include <QScrollBar>
#include <QStyleOptionSlider>

namespace keldra {

// A scroll bar that, at rest (no pointer over it, nothing pressed), copies what it last drew for
// the same look instead of having the style draw it again. Its groove is as tall as its list, and
// the style hands fills that tall to the paint threads, which a list's every repaint waited for.
class KeptScrollBar : public QScrollBar {
public:
    explicit KeptScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool atRest() const;
    bool showsAsKept(const QStyleOptionSlider& option, qreal ratio) const;

    QImage kept_;
    QStyleOptionSlider keptOption_;
    const QStyle* keptStyle_ = nullptr;
};

} // namespace keldra
