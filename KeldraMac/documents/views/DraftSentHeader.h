#pragma once

#include "api/models/AssetDraftOutcome.h"

#include <QWidget>

#include <optional>

class QGraphicsOpacityEffect;
class QLabel;
class QPushButton;
class QVariantAnimation;

namespace keldra {

// What went out, above a draft sent from Gmail: when it was sent and, when it was edited in Gmail
// first, the text that was actually sent, folded until asked for.
class DraftSentHeader : public QWidget {
    Q_OBJECT

public:
    explicit DraftSentHeader(std::optional<AssetDraftSent> sent, QWidget* parent = nullptr);

    const std::optional<AssetDraftSent>& sent() const { return sent_; }
    bool showsSentText() const { return showsSentText_; }
    // Unfolds or folds what was sent, easing in and out unless the user asks for less motion.
    void toggleSentText();
    // Whether the sent text is still unfolding or folding.
    bool isFolding() const;

    // "Sent from Gmail on" and the moment, or "Sent from Gmail" without a readable one.
    static QString sentLabel(const std::optional<AssetDraftSent>& sent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();
    void reveal(qreal shown);
    void settleFold();

    std::optional<AssetDraftSent> sent_;
    bool showsSentText_ = false;
    QPushButton* toggle_ = nullptr;
    QLabel* body_ = nullptr;
    QVariantAnimation* fold_ = nullptr;
    QGraphicsOpacityEffect* fade_ = nullptr;
    // The body's height once unfolded, measured as the fold starts.
    int unfoldedHeight_ = 0;
};

} // namespace keldra
