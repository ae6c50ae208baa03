#pragma once

#include <QWidget>

namespace keldra {

class Defaults;

// The start screen of the memories section, shown while no memory is open.
class MacMemoriesEmptyView : public QWidget {
    Q_OBJECT

public:
    explicit MacMemoriesEmptyView(Defaults& defaults, QWidget* parent = nullptr);

    QString selectedModelId() const;
    void setSelectedModelId(const QString& modelId);

private:
    Defaults& defaults_;
};

} // namespace keldra
