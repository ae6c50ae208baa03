#pragma once

#include <QWidget>

namespace keldra {

class Defaults;
struct MacViewEnvironment;

// The start screen of the memories section, shown while no memory is open.
class MacMemoriesEmptyView : public QWidget {
    Q_OBJECT

public:
    explicit MacMemoriesEmptyView(const MacViewEnvironment& env, QWidget* parent = nullptr);

    QString selectedModelId() const;
    void setSelectedModelId(const QString& modelId);

private:
    Defaults& defaults_;
};

} // namespace keldra
