#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;

namespace keldra {

// The card of a document the assistant made during the chat: its kind and goal, and, when it can
// be opened, an "Open" button that runs onOpen. The card never reads assetId; the caller builds
// onOpen from it.
class MacAssetCard : public QWidget {
    Q_OBJECT

public:
    MacAssetCard(std::optional<QString> assetId, QString kind, QString goal, std::function<void()> onOpen,
                 QWidget* parent = nullptr);

    const std::optional<QString>& assetId() const { return assetId_; }
    bool canOpen() const { return static_cast<bool>(onOpen_); }
    // The kind with its first character upper-cased; empty for an empty kind.
    static QString title(const QString& kind);

    QLabel* titleLabel() const { return titleLabel_; }
    // Null when the card has no goal.
    QLabel* goalLabel() const { return goalLabel_; }
    // Null when the card cannot be opened.
    QAbstractButton* openButton() const { return openButton_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QString> assetId_;
    QString kind_;
    QString goal_;
    std::function<void()> onOpen_;
    QLabel* titleLabel_ = nullptr;
    QLabel* goalLabel_ = nullptr;
    QAbstractButton* openButton_ = nullptr;
};

} // namespace keldra
