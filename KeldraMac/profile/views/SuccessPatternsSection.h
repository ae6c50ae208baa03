#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace keldra {

class RoundedFill;
class SuccessPatternCardView;
class SuccessPatternsViewModel;

// The success patterns of the account in front: a title and description, then by the model's
// phase a placeholder, a failure line with Retry, a text when there is nothing to show, or one card
// per pattern. A hidden phase shows nothing at all. Cards keep their identity by pattern id across
// list changes, so an open editor keeps its text.
class SuccessPatternsSection : public QWidget {
    Q_OBJECT

public:
    using OpenThread = std::function<void(const QString& threadId)>;

    static inline const QString lookingText = QStringLiteral(
        "Keldra is looking through your recent Threads. Patterns appear here only when they are backed by at "
        "least two separate matters.");
    static inline const QString noPatternsText = QStringLiteral(
        "No grounded patterns yet. As Keldra sees more of your work across separate matters, patterns it can show "
        "evidence for will appear here.");

    SuccessPatternsSection(SuccessPatternsViewModel& model, OpenThread onOpenThread, QWidget* parent = nullptr);

    // The cards shown, in order.
    std::vector<SuccessPatternCardView*> cards() const;

private:
    void render();
    void placeCards();

    QPointer<SuccessPatternsViewModel> model_;
    OpenThread onOpenThread_;
    QLabel* title_;
    QLabel* description_;
    RoundedFill* placeholder_;
    QWidget* failedRow_;
    QLabel* empty_;
    QVBoxLayout* cardColumn_;
    std::map<QString, QPointer<SuccessPatternCardView>> cards_;
};

} // namespace keldra
