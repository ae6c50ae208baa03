#pragma once

#include "api/models/EmailHeaderEdits.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace keldra {

class APIClient;
class AppDependencies;
class AppState;
class AuthState;
class CodebaseDesignCapability;
class DocumentChatHandle;
class MacDocumentChatPaneView;
class DocumentGmailDrafts;
class DocumentDraftActions;
class DraftNoticeBar;
class DraftSentHeader;
struct DraftNotice;
class Clock;
class Defaults;
class DocumentRowFollower;
class DocumentMoreMenu;
class DocumentTitleActions;
class DocumentTitleRow;
class MacRichTextEditor;
class MacEmailHeadersView;
class MacMarkdownToolbar;
class MacTabSession;
class BlockDocumentView;
class NotebookChrome;
class NotebookDocumentView;
class PacketReaderHost;
class RevealClip;
class ShapeSyncManager;
struct AssetDetailResponse;

// What the document screen loads and saves through; without them it shows what the session holds.
struct MacDocumentDependencies {
    std::shared_ptr<APIClient> client;
    std::shared_ptr<ShapeSyncManager> sync;
    // Where written-again documents and plans open.
    AppState* appState = nullptr;
    // The system clock when none.
    const Clock* clock = nullptr;
    // The chat beside the document: the signed-in user, the composition root (for the notes
    // picker) and the connected codebases; each may be absent.
    AuthState* authState = nullptr;
    std::function<const AppDependencies*()> appDependencies;
    CodebaseDesignCapability* codebase = nullptr;
};

// The document screen of a tab: the document from its local row, read or edited by its kind, with
// its title, the card of an email draft's headers and the formatting row while editing. Edits
// save a moment after typing stops.
class MacDocumentDetailView : public QWidget {
    Q_OBJECT

public:
    using Dependencies = MacDocumentDependencies;

    // Points.
    static constexpr double minMainWidth = 320;
    static constexpr double chatHandleWidth = 7;

    MacDocumentDetailView(Defaults& defaults, QString assetId, QString tabId,
                          std::shared_ptr<MacTabSession> session, bool isActive, QWidget* parent = nullptr,
                          Dependencies deps = {});
    ~MacDocumentDetailView() override;

    const QString& assetId() const { return assetId_; }
    const QString& tabId() const { return tabId_; }
    const std::shared_ptr<MacTabSession>& session() const { return session_; }
    bool isActive() const { return isActive_; }
    MacMarkdownToolbar* toolbar() const { return toolbar_; }
    // None until an email draft has loaded.
    MacEmailHeadersView* emailHeaders() const { return emailHeaders_; }
    // None without a session.
    DocumentRowFollower* follower() const { return follower_; }
    // One per screen: the notebook pane fills it, the title row and the menu read it.
    NotebookChrome& notebookChrome() const { return *notebookChrome_; }
    DocumentDraftActions* draftActions() const { return actions_; }
    // None while no notice is shown.
    DraftNoticeBar* notice() const { return notice_; }
    // None unless the draft was sent.
    DraftSentHeader* sentHeader() const { return sentHeader_; }
    // None until the document first shows.
    MacRichTextEditor* editor() const { return editor_; }
    DocumentTitleRow* titleRow() const { return titleRow_; }
    DocumentTitleActions* titleActions() const { return titleActions_; }
    // None without a session.
    DocumentMoreMenu* moreMenu() const { return moreMenu_; }
    // None until the pane first opens.
    MacDocumentChatPaneView* chatPane() const { return chatPane_; }
    // The email draft's Gmail copy; none without a tab session.
    DocumentGmailDrafts* gmailDrafts() const { return gmailDrafts_; }
    bool isEditing() const;
    void setEditing(bool editing);

    bool chatPaneOpen() const;
    void setChatPaneOpen(bool open);
    // Points.
    double savedChatWidth() const;
    void setSavedChatWidth(double width);
    bool blockPreviewAllTypes() const;
    void setBlockPreviewAllTypes(bool all);
    // The chat pane's width in a split area of the given width.
    static double chatPaneWidth(double containerWidth, double chatWidth);
    // The text quoted as Markdown for a chat draft: every line after "> ", then a blank line.
    static QString quotedForChat(const QString& text);
    // None until a block document shows.
    BlockDocumentView* blockDocument() const { return blockDocument_; }
    // None until a document that may carry a packet shows with a backend client.
    PacketReaderHost* packetReader() const { return packetReader_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void makeTitleModels();
    void ensureFailedPage();
    void ensureDocumentPage();
    QWidget* buildDocumentPage();
    QWidget* buildFailedPage();
    DocumentGmailDrafts* makeGmailDrafts();
    void refresh();
    void followCodingAgent();
    void showDocument(const AssetDetailResponse& asset);
    void showTitleArea(bool editing);
    void showEmailHeaders(const AssetDetailResponse& asset);
    void showBody(const AssetDetailResponse& asset, bool editing);
    // The read-only text, or the packet reader around it for the kinds that may carry a packet.
    QWidget* readerWidget() const;
    void showPacketReader(const AssetDetailResponse& asset);
    void setReaderVisible(bool visible);
    // A notebook shows its pane, and the title row its Python's line once it has runnable cells.
    bool showNotebook(const AssetDetailResponse& asset);
    void showNotebookStatus();
    // A block preview document that is not a notebook of cells reads as a stack of blocks.
    bool showBlocks(const AssetDetailResponse& asset, bool editing);
    // Opens the chat with the text quoted as its draft.
    void askAboutSelection(const QString& text);
    void retry();
    void showChatPane();
    void dragChat(double translation, bool first);
    void showNotice(const AssetDetailResponse& asset);
    void showSentHeader(const DraftNotice& notice);
    void showDraftError();
    void run(std::function<QCoro::Task<void>()> action);
    // The header save: true when the backend accepted the edits.
    QCoro::Task<bool> saveHeaders(EmailHeaderEdits edits);

    Defaults& defaults_;
    QString assetId_;
    QString tabId_;
    std::shared_ptr<MacTabSession> session_;
    bool isActive_;
    Dependencies deps_;
    DocumentRowFollower* follower_ = nullptr;
    // The repository the coding-agent session was opened for; none while there is none.
    std::optional<QString> codingAgentRepository_;
    DocumentDraftActions* actions_ = nullptr;
    QVBoxLayout* noticeHolder_ = nullptr;
    DraftNoticeBar* notice_ = nullptr;
    DraftSentHeader* sentHeader_ = nullptr;
    QString noticeKey_;
    MacMarkdownToolbar* toolbar_;
    QStackedWidget* pages_ = nullptr;
    QWidget* loadingPage_ = nullptr;
    QWidget* writingPage_ = nullptr;
    QWidget* failedPage_ = nullptr;
    QWidget* emptyPage_ = nullptr;
    QWidget* documentPage_ = nullptr;
    QLabel* failedText_ = nullptr;
    QWidget* titleArea_ = nullptr;
    QWidget* readingDivider_ = nullptr;
    QWidget* editingDivider_ = nullptr;
    DocumentTitleRow* titleRow_ = nullptr;
    DocumentTitleActions* titleActions_ = nullptr;
    DocumentMoreMenu* moreMenu_ = nullptr;
    DocumentGmailDrafts* gmailDrafts_ = nullptr;
    QVBoxLayout* bodyColumn_ = nullptr;
    NotebookDocumentView* notebookPane_ = nullptr;
    BlockDocumentView* blockDocument_ = nullptr;
    NotebookChrome* notebookChrome_ = nullptr;
    QWidget* headersArea_ = nullptr;
    // Parts the headers from the formatting row while editing.
    QWidget* headersDivider_ = nullptr;
    MacEmailHeadersView* emailHeaders_ = nullptr;
    QWidget* editingBar_ = nullptr;
    MacRichTextEditor* reader_ = nullptr;
    PacketReaderHost* packetReader_ = nullptr;
    MacRichTextEditor* editor_ = nullptr;
    DocumentChatHandle* chatHandle_ = nullptr;
    QHBoxLayout* chatSplit_ = nullptr;
    // Holds the handle and the pane; opens and closes in an ease over 0.2 s.
    RevealClip* chatSide_ = nullptr;
    // Washes the pane in and out as it slides.
    QWidget* chatVeil_ = nullptr;
    MacDocumentChatPaneView* chatPane_ = nullptr;
    double chatDragStartWidth_ = 360;
    // The editing state without a tab session.
    bool editing_ = false;
    bool shown_ = false;
};

} // namespace keldra
