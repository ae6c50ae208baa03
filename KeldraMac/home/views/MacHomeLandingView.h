#pragma once

#include <QWidget>

namespace keldra {

// The start screen of the home section, shown while no conversation is open.
class MacHomeLandingView : public QWidget {
    Q_OBJECT

public:
    explicit MacHomeLandingView(QWidget* parent = nullptr);
};

} // namespace keldra
