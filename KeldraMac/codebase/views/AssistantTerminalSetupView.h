#pragma once

#include "codebase/AssistantGuide.h"
#include "codebase/views/AssistantTerminalHandOff.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace keldra {

class PlanPrimaryButton;

// Under a terminal assistant's guide: saves its setup script, copies its commands and shows the
// whole script before it is saved. Main thread only.
class AssistantTerminalSetupView : public QWidget {
    Q_OBJECT

public:
    using Save = std::function<QCoro::Task<assistant_terminal_hand_off::Outcome>(QString script, QString name)>;

    // server: the base URL in use; toolPath: the tool that comes with the program, if any.
    AssistantTerminalSetupView(AssistantGuide guide, QString server, std::optional<QString> toolPath,
                               QWidget* parent = nullptr);

    // Tests save without the file dialog.
    void setSave(Save save) { save_ = std::move(save); }
    QString subtitle() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Built afresh from the guide, server, tool and release host as they are now.
    std::optional<QString> script() const;
    void followScript(const std::optional<QString>& script);
    void save();
    QCoro::Task<void> saveScript(QString script);
    void showStatus(const assistant_terminal_hand_off::Outcome& outcome);
    QWidget* review();

    AssistantGuide guide_;
    QString server_;
    std::optional<QString> toolPath_;
    Save save_;
    PlanPrimaryButton* saveButton_ = nullptr;
    QWidget* review_ = nullptr;
    QLabel* scriptText_ = nullptr;
    QLabel* unbuildable_ = nullptr;
    QWidget* statusBlock_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* statusDetail_ = nullptr;
};

// A disclosure of the assistant guides: the title beside an arrow that opens and closes `content`,
// closed at first.
QToolButton* assistantDisclosure(const QString& objectName, const QString& title, QWidget& content, QWidget* parent);

} // namespace keldra
