#pragma once

#include <QAbstractButton>
#include <QString>

#include <functional>
#include <optional>

namespace keldra {

// The card of a document the assistant drafts in the background: its kind and goal, and, when it
// can be opened, a click that opens it. Without onOpen the card is shown but cannot be activated.
class MacAssetCard : public QAbstractButton {
    Q_OBJECT

public:
    MacAssetCard(std::optional<QString> assetId, QString kind, QString goal, std::function<void()> onOpen,
                 QWidget* parent = nullptr);

    const std::optional<QString>& assetId() const { return assetId_; }
    bool canOpen() const { return static_cast<bool>(onOpen_); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title() const;

    std::optional<QString> assetId_;
    QString kind_;
    QString goal_;
    std::function<void()> onOpen_;
};

} // namespace keldra
