#pragma once

#include <QWidget>

class QVBoxLayout;

namespace keldra {

// A card of a detail screen: its content stacked top to bottom, leading-aligned and 10 points apart,
// inset 16 points, across the full width, on the card background inside a rounded 1-point border.
class MacDetailCard : public QWidget {
    Q_OBJECT

public:
    explicit MacDetailCard(QWidget* parent = nullptr);

    // The card takes the widget.
    void addContent(QWidget* content);
    QVBoxLayout& contentLayout() { return *layout_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* layout_;
};

} // namespace keldra
