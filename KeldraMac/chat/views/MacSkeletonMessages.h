#pragma once

#include <QWidget>

namespace keldra {

// What a conversation shows in place of its messages while they load: three still placeholder
// cards, each with one long bar and one short bar.
class MacSkeletonMessages : public QWidget {
    Q_OBJECT

public:
    explicit MacSkeletonMessages(QWidget* parent = nullptr);
};

} // namespace keldra
