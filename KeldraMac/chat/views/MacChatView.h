#pragma once

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace keldra {

class Defaults;
class MacTabSession;

// The chat screen of a tab.
class MacChatView : public QWidget {
    Q_OBJECT

public:
    struct Arguments {
        std::optional<QString> conversationId;
        std::optional<QString> transcriptId;
        // Sent once when the tab opens with it.
        std::optional<QString> initialMessage;
        QString tabId;
        QString owningItemId;
        std::shared_ptr<MacTabSession> session;
        int sectionPageSize = 80;
        QString bottomAnchorId = QStringLiteral("mac-chat-bottom");
    };

    MacChatView(Defaults& defaults, Arguments arguments, QWidget* parent = nullptr);

    const Arguments& arguments() const { return arguments_; }
    QString selectedModelId() const;
    void setSelectedModelId(const QString& modelId);

private:
    Defaults& defaults_;
    Arguments arguments_;
};

} // namespace keldra
