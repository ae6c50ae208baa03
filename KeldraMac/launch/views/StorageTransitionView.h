#pragma once

#include <QWidget>

namespace keldra {

class DirectLaunch;

// The screen of the data move at launch. Its steps come with the data move itself; until then it
// is the launch surface, which the window can be dragged by.
class StorageTransitionView : public QWidget {
    Q_OBJECT

public:
    explicit StorageTransitionView(DirectLaunch& launch, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace keldra
