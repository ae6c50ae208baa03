#pragma once

#include "api/models/MemoryCalendarLinkTarget.h"
#include "core/Timestamp.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QMenu;

namespace keldra {

class Clock;
class MemoryCalendarEventMenuButton;
class MemoryCalendarEventPicker;
class MemoryCalendarLinking;

// The running recording's calendar event: the event it will be linked to, found automatically
// ("AUTO") or chosen, with a menu to choose, change or drop it. It changes nothing itself: picks go
// to onChoose and the drop to onRemove; the recording session owns the target and the flags and
// hands them back through setState.
class RecordingCalendarEventChip : public QWidget {
    Q_OBJECT

public:
    RecordingCalendarEventChip(Timestamp recordedAt, std::optional<MemoryCalendarLinkTarget> target,
                               bool isAutomatic, bool isFinding, std::shared_ptr<MemoryCalendarLinking> client,
                               std::function<void(const MemoryCalendarLinkTarget&)> onChoose,
                               std::function<void()> onRemove, QWidget* parent = nullptr,
                               const Clock* clock = nullptr);
    ~RecordingCalendarEventChip() override;

    void setState(std::optional<MemoryCalendarLinkTarget> target, bool isAutomatic, bool isFinding);

    QString labelText() const;
    void fillMenu(QMenu& menu);
    MemoryCalendarEventMenuButton* menuButton() const { return button_; }
    void showPicker();
    MemoryCalendarEventPicker* picker() const { return picker_; }

private:
    void refresh();
    void closePicker();

    Timestamp recordedAt_;
    std::optional<MemoryCalendarLinkTarget> target_;
    bool isAutomatic_;
    bool isFinding_;
    std::shared_ptr<MemoryCalendarLinking> client_;
    std::function<void(const MemoryCalendarLinkTarget&)> onChoose_;
    std::function<void()> onRemove_;
    const Clock& clock_;

    MemoryCalendarEventMenuButton* button_ = nullptr;
    QPointer<MemoryCalendarEventPicker> picker_;
};

} // namespace keldra
