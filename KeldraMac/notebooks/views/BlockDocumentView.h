#pragma once

#include <QWidget>

#include <functional>

namespace keldra {

class BlockStack;
class Pasteboard;

// A Markdown text shown as a stack of blocks. The blocks are built off the main thread when the view
// is first shown, then again only when the text's hash changes; until the first build ends the
// stack has no blocks, and a build that ends after a newer text's is dropped.
class BlockDocumentView : public QWidget {
    Q_OBJECT

public:
    BlockDocumentView(QString content, std::function<void(QString)> onAsk, Pasteboard* pasteboard = nullptr,
                      QWidget* parent = nullptr);

    void setContent(QString content);
    const QString& content() const { return content_; }
    BlockStack* stack() const { return stack_; }
    // How many builds began, for telling whether a text started one.
    int buildsStarted() const { return builds_; }

protected:
    void showEvent(QShowEvent* event) override;

signals:
    // The latest text's blocks are shown.
    void documentBuilt();

private:
    void build();

    QString content_;
    QString builtHash_;
    BlockStack* stack_ = nullptr;
    int builds_ = 0;
    // Until the first show a new text is only kept: a view that never shows parses nothing.
    bool shown_ = false;
};

} // namespace keldra
