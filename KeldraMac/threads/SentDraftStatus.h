#pragma once

#include "actions/ActionDraft.h"
#include "core/Timestamp.h"

#include <QLocale>
#include <QString>

namespace keldra {

// The one-line status under a draft of a Thread, and whether it warns (only a draft that may be
// out of date does).
struct SentDraftStatus {
    QString text;
    bool isWarning = false;

    bool operator==(const SentDraftStatus&) const = default;
};

// The draft's last change reads relative to now, in the locale's words ("yesterday").
SentDraftStatus sentDraftStatusText(const ActionDraft& draft, Timestamp now, const QLocale& locale = QLocale());

} // namespace keldra
