#pragma once

#include "api/models/ChatSkillState.h"
#include "core/Timestamp.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace keldra {

class Pasteboard;
class ProgressSpinner;

// The skills status sheet: one card per skill (all but the overview, or only the one asked
// about) with its state, what fixes it, and buttons to open the settings, test the codebase
// connection again and copy the details. It keeps which test runs and which details were copied
// last while it is shown.
class SkillsStatusView : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void(const ChatSkillState&)> onOpenSettings;
        // None when the host cannot test.
        std::function<QCoro::Task<void>(ChatSkillState)> onTest;
        std::function<void()> onDismiss;
    };

    SkillsStatusView(std::vector<ChatSkillState> skills, std::optional<QString> only, bool isLoading, Actions actions,
                     Pasteboard& pasteboard, QWidget* parent = nullptr);

    void setSkills(std::vector<ChatSkillState> skills);
    void setLoading(bool loading);
    // The skills that get a card, in list order.
    std::vector<ChatSkillState> visibleSkills() const;
    QString title() const;
    const std::optional<QString>& testing() const { return testing_; }
    const std::optional<QString>& copied() const { return copied_; }

    // The report line of a card: the device and how long ago it last reported (a time that is no
    // ISO 8601 timestamp shows as it came); empty when the skill has neither.
    static QString reportLine(const ChatSkillState& skill, Timestamp now);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuild();
    QWidget* makeCard(const ChatSkillState& skill);
    void test(const ChatSkillState& skill);

    std::vector<ChatSkillState> skills_;
    std::optional<QString> only_;
    bool isLoading_;
    Actions actions_;
    Pasteboard& pasteboard_;
    std::optional<QString> testing_;
    std::optional<QString> copied_;
    QLabel* title_;
    ProgressSpinner* spinner_;
    QVBoxLayout* cards_;
};

} // namespace keldra
