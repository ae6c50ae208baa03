#pragma once

#include "memories/MemoryShareContent.h"

#include <QDialog>

class QLabel;

namespace keldra {

class Pasteboard;

// "Other…" of the Share menu, in place of a system share picker: the memory's title and link,
// with copying the summary, saving it as a Markdown file and opening the link in the browser.
class MacMemoryShareDialog : public QDialog {
    Q_OBJECT

public:
    MacMemoryShareDialog(MacMemoryShareHelper::Content content, Pasteboard& pasteboard, QWidget* parent);

    const MacMemoryShareHelper::Content& content() const { return content_; }

    // The file name offered for the title: characters a file name cannot hold become "-".
    static QString suggestedFileName(const QString& title);
    // Writes the summary's Markdown to the file, whole or not at all; tells a failure below the
    // buttons.
    bool saveMarkdown(const QString& path);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void chooseFileAndSave();
    void restyle();

    MacMemoryShareHelper::Content content_;
    Pasteboard& pasteboard_;
    QLabel* title_ = nullptr;
    QLabel* link_ = nullptr;
    QLabel* status_ = nullptr;
};

} // namespace keldra
