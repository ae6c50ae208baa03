#pragma once

#include <QWidget>

namespace keldra {

struct MacViewEnvironment;

// The start screen of the home section, shown while no conversation is open.
class MacHomeLandingView : public QWidget {
    Q_OBJECT

public:
    explicit MacHomeLandingView(const MacViewEnvironment& env, QWidget* parent = nullptr);
};

} // namespace keldra
