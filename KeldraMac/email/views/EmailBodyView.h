#pragma once

#include "api/models/EmailFormat.h"
#include "api/models/EmailHighlight.h"
#include "email/EmailDocument.h"
#include "email/views/EmailOriginalText.h"

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QMenu;

class QVBoxLayout;

namespace keldra {

class RevealClip;

// The body of one email: laid out off the main thread into blocks, quoted history, footers and
// signatures folded into regions the reader opens and closes, highlighted passages marked (their
// regions opened), a switch to the text as received, and every link tap checked before anything
// opens. Compact is the smaller look of a conversation's other messages.
class EmailBodyView : public QWidget {
    Q_OBJECT

public:
    using Block = EmailBodyParagraph;

    struct Source {
        QString text;
        std::optional<EmailFormat> format;
        bool operator==(const Source&) const = default;
    };

    struct Row {
        enum class Kind { block, region };
        Kind kind = Kind::block;
        qsizetype index = 0; // the block id or the region's position
        bool collapsed = false;
        // "b12" or "r0".
        QString id() const;
        bool operator==(const Row&) const = default;
    };

    EmailBodyView(QString text, std::optional<EmailFormat> format, std::vector<EmailHighlight> highlights,
                  std::optional<QString> externalUrl, bool compact, QWidget* parent = nullptr);
    ~EmailBodyView() override;

    // Opens an address the reader chose; the desktop's handler unless replaced.
    void setOpenURL(std::function<void(const QUrl&)> openURL) { openURL_ = std::move(openURL); }
    void setSource(QString text, std::optional<EmailFormat> format);
    void setHighlights(std::vector<EmailHighlight> highlights);

    const Source& source() const { return source_; }
    const std::shared_ptr<const EmailDocument>& document() const { return document_; }
    bool isLaidOut() const { return builtFor_ && *builtFor_ == source_; }
    const std::set<qsizetype>& toggled() const { return toggled_; }
    bool showsOriginal() const { return showsOriginal_; }
    void setShowsOriginal(bool showsOriginal);
    const std::optional<EmailLink>& confirming() const { return confirming_; }
    std::vector<Row> rows() const;
    bool isCollapsed(const EmailRegion& region) const;
    void toggleRegion(qsizetype region);

    // A tap on a link address of the body: opens a safe link at once, else asks first. Answers
    // whether the address was one of the body's links.
    bool openLink(const QString& address);
    void tapPicture(const EmailPicture& picture);
    // The menu of a text block: copy its text, its text as received, each of its links; open in Gmail.
    QMenu* contextMenu(qsizetype blockId, QWidget* parent) const;
    QMessageBox* confirmation() const { return dialog_; }

Q_SIGNALS:
    // The document for the current source was installed.
    void laidOut();

private:
    void startLayout();
    void install(std::shared_ptr<const EmailDocument> document, const Source& source);
    void expandRegions(const std::vector<EmailHighlight>& highlights);
    void render();
    QWidget* formatted();
    QWidget* layoutToggle();
    QWidget* regionHeader(const EmailRegion& region, bool collapsed);
    void confirm(const EmailLink& link);
    void copyToPasteboard(const QString& text) const;

    Source source_;
    std::vector<EmailHighlight> highlights_;
    std::optional<QString> externalUrl_;
    bool compact_;
    std::function<void(const QUrl&)> openURL_;
    std::shared_ptr<const EmailDocument> document_;
    std::optional<Source> builtFor_;
    std::set<qsizetype> toggled_;
    bool showsOriginal_ = false;
    std::optional<EmailLink> confirming_;
    int layoutToken_ = 0;
    QVBoxLayout* column_;
    // Holds the laid-out body, so that opening and closing a region eases its height over 0.2 s.
    RevealClip* content_;
    QPointer<QMessageBox> dialog_;
};

} // namespace keldra
