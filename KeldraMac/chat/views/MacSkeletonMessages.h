#pragma once

#include <QWidget>

namespace keldra {

// What a conversation shows while its history loads: a question on the right and answers on the
// left as shimmering bars.
class MacSkeletonMessages : public QWidget {
    Q_OBJECT

public:
    explicit MacSkeletonMessages(QWidget* parent = nullptr);
};

} // namespace keldra
