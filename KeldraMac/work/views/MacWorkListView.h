#pragma once

#include <QWidget>

namespace keldra {

struct MacViewEnvironment;

// The list of the work section.
class MacWorkListView : public QWidget {
    Q_OBJECT

public:
    explicit MacWorkListView(const MacViewEnvironment& env, QWidget* parent = nullptr);
};

} // namespace keldra
