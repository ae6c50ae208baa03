#pragma once

#include <QWidget>

namespace keldra {

struct MacViewEnvironment;

// The list of the memories section.
class MacMemoriesListView : public QWidget {
    Q_OBJECT

public:
    explicit MacMemoriesListView(const MacViewEnvironment& env, QWidget* parent = nullptr);
};

} // namespace keldra
