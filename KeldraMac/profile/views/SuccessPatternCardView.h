#pragma once

#include "api/models/SuccessPattern.h"
#include "ui/RoundedFill.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace keldra {

class PlainButton;
class SuccessPatternEvidenceView;
class SuccessPatternsViewModel;

// One success pattern as the user reviews it: its statement and when it applies, a status line,
// the review's notices, Keep / Refine / Dismiss, the editor for the user's own words and the
// evidence behind a disclosure. Every decision goes through the model; the card redraws from the
// model's state for its pattern alone, so a review of another pattern leaves it untouched.
class SuccessPatternCardView : public RoundedFill {
    Q_OBJECT

public:
    using OpenThread = std::function<void(const QString& threadId)>;

    SuccessPatternCardView(SuccessPatternSummary summary, SuccessPatternsViewModel& model, OpenThread onOpenThread,
                           QWidget* parent = nullptr);

    const SuccessPatternSummary& summary() const { return summary_; }
    // The model's newer record of the same pattern; the editor keeps its text.
    void setSummary(SuccessPatternSummary summary);
    bool isRefining() const { return refining_; }

    // The status line: lifecycle, own words, matters seen and gone differently, and why the agent
    // does not use it, joined by middle dots.
    static QString statusLine(const SuccessPatternSummary& summary);

private:
    void build();
    void refresh();
    void setEvidenceOpen(bool open);
    void refreshEvidence();
    void startRefining();
    void save();
    QString id() const { return summary_.id; }

    SuccessPatternSummary summary_;
    QPointer<SuccessPatternsViewModel> model_;
    OpenThread onOpenThread_;
    bool refining_ = false;

    QLabel* statement_ = nullptr;
    QLabel* applicability_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* revisionNotice_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* failure_ = nullptr;
    QWidget* controls_ = nullptr;
    QPushButton* keep_ = nullptr;
    QPushButton* refine_ = nullptr;
    QPushButton* dismiss_ = nullptr;
    QWidget* editor_ = nullptr;
    QPlainTextEdit* statementField_ = nullptr;
    QPlainTextEdit* applicabilityField_ = nullptr;
    QLabel* editorNote_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
    PlainButton* evidenceButton_ = nullptr;
    QLabel* evidenceTitle_ = nullptr;
    QLabel* evidenceChevron_ = nullptr;
    QVBoxLayout* evidenceSlot_ = nullptr;
    QPointer<SuccessPatternEvidenceView> evidence_;
    // The detail the evidence shows, to redraw it only when it changes.
    std::optional<SuccessPatternDetail> shownDetail_;
};

} // namespace keldra
