#pragma once

#include "api/models/AssetDraftOutcome.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace keldra {

// What went out, above a draft sent from Gmail: when it was sent and, when it was edited in Gmail
// first, the text that was actually sent, folded until asked for.
class DraftSentHeader : public QWidget {
    Q_OBJECT

public:
    explicit DraftSentHeader(std::optional<AssetDraftSent> sent, QWidget* parent = nullptr);

    const std::optional<AssetDraftSent>& sent() const { return sent_; }
    bool showsSentText() const { return showsSentText_; }
    void toggleSentText();

    // "Sent from Gmail on" and the moment, or "Sent from Gmail" without a readable one.
    static QString sentLabel(const std::optional<AssetDraftSent>& sent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    std::optional<AssetDraftSent> sent_;
    bool showsSentText_ = false;
    QPushButton* toggle_ = nullptr;
    QLabel* body_ = nullptr;
};

} // namespace keldra
