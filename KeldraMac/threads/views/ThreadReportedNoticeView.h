#pragma once

#include "threads/views/TintedCard.h"

#include <QString>

#include <functional>

class QLabel;
class QPushButton;

namespace keldra {

// Tells the user that a Thread left their list because of what they reported, not because it was
// found done, marks that as provisional, and offers to put it back ("Still owed").
class ThreadReportedNoticeView : public TintedCard {
    Q_OBJECT

public:
    static inline const QString explanation = QStringLiteral(
        "This moved because of what you told an assistant, not because Keldra found it done. If it is still "
        "owed, put it back.");

    ThreadReportedNoticeView(QString note, bool isWorking, std::function<void()> onStillOwed,
                             QWidget* parent = nullptr);

    void setNote(const QString& note);
    void setIsWorking(bool working);

private:
    QLabel* note_;
    QLabel* explanation_;
    QPushButton* stillOwed_;
};

} // namespace keldra
