#pragma once

#include "api/models/PacketDocument.h"
#include "packets/PacketEditingActions.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>
#include <variant>
#include <vector>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace keldra {

class MacEditorCommandRouter;
class MacRichTextEditor;

// Where the caret goes when the editor opens.
struct PacketEditorTarget {
    struct Heading {
        QString title;
        bool operator==(const Heading&) const = default;
    };
    struct Start {
        bool operator==(const Start&) const = default;
    };
    struct End {
        bool operator==(const End&) const = default;
    };
    std::variant<Heading, Start, End> value = Start{};
    bool operator==(const PacketEditorTarget&) const = default;
};

// One Markdown file of a packet (the proposal or the design) as its preamble and sections. With the
// document's editing actions the whole file is edited as Markdown and saved against the hash it
// was read at; after a save the headings it still lacks are offered. State lasts across new inputs
// for the same file.
class PacketSectionsView : public QWidget {
    Q_OBJECT

public:
    PacketSectionsView(PacketFileStructure structure, std::optional<PacketFile> file,
                       std::optional<PacketEditingActions> editing, QWidget* parent = nullptr);
    ~PacketSectionsView() override;

    // The sections of the document's file for the structure: current, given the new inputs, while
    // it shows that file, else a new view that replaces it. Editing goes only to an editable file.
    static PacketSectionsView* forFile(QPointer<PacketSectionsView>& current, const PacketDocument& document,
                                       const PacketFileStructure& structure, std::optional<PacketEditingActions> editing);

    // The packet as the document now shows it; what is being edited stays.
    void setInputs(PacketFileStructure structure, std::optional<PacketFile> file, std::optional<PacketEditingActions> editing);
    const PacketFileStructure& structure() const { return structure_; }

    bool canEdit() const { return editing_ && file_; }
    bool isEditing() const { return isEditing_; }
    bool isSaving() const { return isSaving_; }
    const QString& draft() const { return draft_; }
    const std::optional<QString>& baseHash() const { return baseHash_; }
    const std::optional<QString>& notice() const { return notice_; }
    bool offersMissingHeadings() const { return offersMissingHeadings_; }
    // None while reading.
    MacRichTextEditor* editor() const { return editor_; }

    void beginEditing(PacketEditorTarget target, std::optional<QString> draft);
    void save();
    void cancelEditing();
    void addHeading(const QString& heading);
    void dismissMissingHeadings();

    // In UTF-16 units, the text view's own.
    static int caretLocation(const PacketEditorTarget& target, const QString& text);
    static QString normalizedHeading(const QString& line);
    static QString appendingHeading(const QString& heading, const QString& text);
    static QString missingHeadingsMessage(const std::vector<QString>& headings);

private:
    std::vector<QString> headingsOnOffer() const;
    void applySave(const PacketFileSave& result);
    void openEditor();
    void closeEditor();
    void placeCaret();
    void rebuild();
    QWidget* makeHeaderBar();
    QWidget* makeOffer();
    QScrollArea* makeSections();
    void fillSections();

    PacketFileStructure structure_;
    std::optional<PacketFile> file_;
    std::optional<PacketEditingActions> editing_;
    bool isEditing_ = false;
    QString draft_;
    std::optional<QString> baseHash_;
    PacketEditorTarget target_;
    int opening_ = 0;
    bool isSaving_ = false;
    std::optional<QString> notice_;
    bool offersMissingHeadings_ = false;
    MacEditorCommandRouter* editorCommands_;
    QVBoxLayout* header_;
    QWidget* noticeRow_;
    QLabel* noticeText_;
    QVBoxLayout* offer_;
    QVBoxLayout* content_;
    QScrollArea* sections_;
    QVBoxLayout* sectionStack_;
    QWidget* editorBlock_ = nullptr;
    MacRichTextEditor* editor_ = nullptr;
};

} // namespace keldra
