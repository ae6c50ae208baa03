#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>

class QLabel;
class QVBoxLayout;

namespace keldra {

class CollapsibleSectionHeader;
class NewEmailSectionController;
class ThreadDetailViewModel;
class ThreadUnreadMailRow;

// The "Unread mail" section under the Thread's timeline: a row per new message of the model, the
// "Removed from this Thread" offer with its "Undo", and the model's last mail error. Absent while
// there is none of the three. A message keeps its row (and an open body) across model changes.
class ThreadNewEmailSection : public QWidget {
    Q_OBJECT

public:
    // The key of this section among the screen's section folds.
    static inline const QString foldKey = QStringLiteral("unread");

    ThreadNewEmailSection(ThreadDetailViewModel& model, NewEmailSectionController& controller, bool isOpen,
                          std::function<void()> onToggle, QWidget* parent = nullptr);

    void setOpen(bool isOpen);
    // The row of a listed message; none for another id.
    ThreadUnreadMailRow* row(const QString& messageId) const;

private:
    void refresh();
    void refreshRows();
    ThreadUnreadMailRow* makeRow(const struct APIThreadIncomingMessage& message);

    QPointer<ThreadDetailViewModel> model_;
    NewEmailSectionController& controller_;
    CollapsibleSectionHeader* header_;
    QWidget* body_;
    QVBoxLayout* rows_;
    std::map<QString, ThreadUnreadMailRow*> rowById_;
    QWidget* notice_;
    QLabel* error_;
};

} // namespace keldra
