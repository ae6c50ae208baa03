#pragma once

#include <QWidget>

namespace keldra {

// The sidebar column of a loading Thread screen: 260 points wide on the panel background, with the
// headers of the real sidebar's five sections above grey shapes laid out like their content.
class ThreadSkeletonSidebar : public QWidget {
    Q_OBJECT

public:
    static constexpr int columnWidth = 260;

    explicit ThreadSkeletonSidebar(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace keldra
