#pragma once

#include "core/TypingSaveTimer.h"
#include "memories/VisibleRows.h"
#include "speech/Dictation.h"
#include "work/MacWorkMenuState.h"

#include <QObject>

#include <memory>

namespace keldra {

// What one memory screen keeps for its own lifetime and its tabs and bars share: created with the
// screen, gone with it. The screen's stored user settings (sidebar, minimised ask bar, chat model)
// are not here: every memory screen shares them through the user defaults.
class MacMemoryScreenState : public QObject {
    Q_OBJECT

public:
    explicit MacMemoryScreenState(QObject* parent = nullptr) : QObject(parent) { notesSave.waitForPauseOnly(); }

    // When the notes are saved while the user types: a second after the last edit, however long the
    // typing went on; the notes tab starts it and saves when it is due, the screen stops it.
    TypingSaveTimer notesSave;
    MacWorkMenuState workMenuState;
    VisibleRows visibleSegmentRows;
    Dictation dictation;

    bool isAskAIFocused() const { return isAskAIFocused_; }
    void setIsAskAIFocused(bool focused)
    {
        if (focused == isAskAIFocused_)
            return;
        isAskAIFocused_ = focused;
        emit isAskAIFocusedChanged();
    }

    bool showsImprovedBar() const { return showsImprovedBar_; }
    void setShowsImprovedBar(bool shows)
    {
        if (shows == showsImprovedBar_)
            return;
        showsImprovedBar_ = shows;
        emit showsImprovedBarChanged();
    }

signals:
    void isAskAIFocusedChanged();
    void showsImprovedBarChanged();

private:
    bool isAskAIFocused_ = false;
    bool showsImprovedBar_ = false;
};

} // namespace keldra
