#pragma once

#include <QWidget>

class QVBoxLayout;

namespace keldra {

class MemoryDetailViewModel;

// Insights about a recording beside its summary: the tone of the conversation with a gauge, each
// speaker's share of the audio, and the memory's tags. Read-only; each card shows only when the
// memory has what it tells, and all of them follow the model.
class MacMemoryInsightsSidebar : public QWidget {
    Q_OBJECT

public:
    explicit MacMemoryInsightsSidebar(MemoryDetailViewModel& model, QWidget* parent = nullptr);

    // Points; the summary tab places the sidebar at this width.
    static constexpr int width = 240;

private:
    void rebuild();
    QWidget* makeSentimentCard();
    QWidget* makeSpeakersCard();
    QWidget* makeTagsCard();

    MemoryDetailViewModel& model_;
    QVBoxLayout* cards_;
};

} // namespace keldra
