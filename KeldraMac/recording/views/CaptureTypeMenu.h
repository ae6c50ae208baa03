#pragma once

#include "api/models/MemoryType.h"
#include "recording/CaptureSelection.h"

#include <QToolButton>

#include <functional>

namespace keldra {

// The capsule that shows a recording's capture type and lists the types to capture as. It keeps no
// choice: every pick, the current type's too, goes to onSelect, and the owner hands the menu the
// selection that results.
class CaptureTypeMenu : public QToolButton {
    Q_OBJECT

public:
    CaptureTypeMenu(CaptureSelection selection, std::function<void(MemoryType)> onSelect, const QString& accessibilityId,
                    QWidget* parent = nullptr);

    void setSelection(CaptureSelection selection);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void render();
    void fillMenu();

    CaptureSelection selection_;
    std::function<void(MemoryType)> onSelect_;
};

} // namespace keldra
