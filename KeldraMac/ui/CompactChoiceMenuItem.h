#pragma once

#include <QAction>

#include <functional>

namespace keldra {

// One choice of a compact pull-down: ticked when it is the current one. Picking it always calls
// select, even when it is already current; the item never clears a choice by itself.
class CompactChoiceMenuItem : public QAction {
    Q_OBJECT

public:
    CompactChoiceMenuItem(const QString& title, bool isSelected, std::function<void()> select, QObject* parent = nullptr);

    bool isSelected() const { return isSelected_; }

private:
    bool isSelected_;
};

} // namespace keldra
