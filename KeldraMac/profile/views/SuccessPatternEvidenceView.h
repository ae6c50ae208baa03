#pragma once

#include "api/models/SuccessPattern.h"

#include <QLocale>
#include <QPointer>
#include <QString>
#include <QTimeZone>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace keldra {

class SuccessPatternsViewModel;

// What a success pattern rests on, as it was observed: a proposed revision with its two choices,
// Keldra's own reading when the user rewrote the pattern, the observations that support it and
// those that went differently with their sources, and the work it informed. Read-only apart from
// the revision choices and the links to Threads.
class SuccessPatternEvidenceView : public QWidget {
    Q_OBJECT

public:
    using OpenThread = std::function<void(const QString& threadId)>;

    SuccessPatternEvidenceView(const SuccessPatternDetail& detail, SuccessPatternsViewModel& model, QString patternId,
                               OpenThread onOpenThread, QWidget* parent = nullptr);

    // Disables the revision choices while a review of the pattern runs.
    void setBusy(bool busy);

    // "m:ss" of a start offset, minutes unbounded.
    static QString startTime(qint64 startMs);
    // The source as one line: the quote in typographic marks, its particulars in parentheses and,
    // when it cannot be reached any more, a note saying so.
    static QString sourceLine(const SuccessPatternSource& source, const QTimeZone& zone, const QLocale& locale);

private:
    void addRevision(QVBoxLayout& column, const SuccessPatternPendingRevision& pending);
    void addObservation(QVBoxLayout& column, const SuccessPatternObservation& observation);
    void addApplication(QVBoxLayout& column, const SuccessPatternApplication& application);

    QPointer<SuccessPatternsViewModel> model_;
    QString patternId_;
    OpenThread onOpenThread_;
    QWidget* revisionChoices_ = nullptr;
};

} // namespace keldra
