#pragma once

#include "work/WorkStatusResult.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace keldra {

class LineLimitedLabel;

class StatusDot;

// A status as a dot and its words in the status's colour; nothing, taking no room, for none. The
// dot's spoken label carries the full text, so the words stay silent.
class WorkStatusLine : public QWidget {
    Q_OBJECT

public:
    explicit WorkStatusLine(WorkStatusResult status, QWidget* parent = nullptr);

    const WorkStatusResult& status() const { return status_; }
    // The words shown: the result's own, else the status word.
    QString shownText() const;
    StatusDot* dot() const { return dot_; }

    // The dot alone at the size; none for none.
    static StatusDot* dot(const WorkStatusResult& status, qreal size, QWidget* parent);

private:
    void applyColors();

    WorkStatusResult status_;
    StatusDot* dot_ = nullptr;
    LineLimitedLabel* words_ = nullptr;
};

} // namespace keldra
