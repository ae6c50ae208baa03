#pragma once

#include "codebase/CodebasePicking.h"

#include <QPointer>
#include <QWidget>

namespace keldra {

// Chooses through the desktop's file dialog, modal over the parent's window.
class OpenPanelPicker : public CodebasePicking {
public:
    explicit OpenPanelPicker(QWidget* parent = nullptr) : parent_(parent) {}

    // One folder, confirmed with "Choose".
    std::optional<QString> chooseFolder(const QString& message) override;
    // One file, hidden ones shown.
    std::optional<QString> chooseProgram(const QString& message) override;

private:
    QPointer<QWidget> parent_;
};

} // namespace keldra
