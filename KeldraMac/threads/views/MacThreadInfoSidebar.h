#pragma once

#include "threads/ThreadInfoSidebar.h"

#include <QLocale>
#include <QPointer>
#include <QScrollArea>
#include <QTimeZone>

#include <functional>

class QVBoxLayout;

namespace keldra {

class MacThreadBriefingCard;
class ThreadDetailViewModel;
class ThreadsPlayerState;

// The fixed-width pane at the trailing side of the Thread screen: the briefing card, then the
// Thread's source counts, dates, participants and sources, redrawn from the model whenever its
// reply or timeline changes. An e-mail source opens its conversation in Gmail on the web; a
// transcript goes to `openMemory`, which the screen turns into a memory tab.
class MacThreadInfoSidebar : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int columnWidth = 260;

    using OpenMemory = std::function<void(const ThreadInfoSidebar::MemoryTab&)>;

    MacThreadInfoSidebar(ThreadDetailViewModel& model, ThreadsPlayerState& playerState, OpenMemory openMemory,
                         QWidget* parent = nullptr);

    // Where dates are read; the user's own unless a test pins them.
    void setCalendar(QTimeZone zone, QLocale locale);

    const ThreadInfoSidebar& shown() const { return shown_; }
    MacThreadBriefingCard* briefingCard() const { return briefingCard_; }

    // A source row's action.
    void openSource(const ThreadTimelineBuilder::Source& source);

private:
    void refresh();
    void addGroup(const QString& symbol, const QString& title, QWidget* body, const QString& objectName);
    QWidget* infoGroup() const;
    QWidget* datesGroup() const;
    QWidget* participantsGroup() const;
    QWidget* sourcesGroup();

    QPointer<ThreadDetailViewModel> model_;
    OpenMemory openMemory_;
    QTimeZone zone_ = QTimeZone::systemTimeZone();
    QLocale locale_;
    ThreadInfoSidebar shown_;
    MacThreadBriefingCard* briefingCard_;
    QVBoxLayout* column_;
    // Everything below the briefing card, rebuilt on each change.
    QWidget* groups_ = nullptr;
};

} // namespace keldra
