#pragma once

#include "threads/ThreadTitleRowState.h"

#include <QWidget>

#include <functional>

namespace keldra {

// The Thread screen's "View Transcript" row, under the title block: opens the Thread's first
// transcript.
class ThreadTranscriptLinkRow : public QWidget {
    Q_OBJECT

public:
    using Open = std::function<void(const ThreadTitleRowState::Transcript&)>;

    ThreadTranscriptLinkRow(ThreadTitleRowState::Transcript transcript, Open open, QWidget* parent = nullptr);

    const ThreadTitleRowState::Transcript& transcript() const { return transcript_; }

private:
    ThreadTitleRowState::Transcript transcript_;
};

} // namespace keldra
