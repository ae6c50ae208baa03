#pragma once

#include "api/models/ImportDraft.h"
#include "ui/SelectableText.h"

#include <QFrame>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QBoxLayout;
class QLabel;

namespace keldra {

// A square tile, its corners rounded by 0.27 of its side, with the kind's symbol at 0.42 of the
// side, in the fill and tint of the kind's memory type. Hidden from assistive technology.
class VantleKindTile : public QWidget {
    Q_OBJECT

public:
    VantleKindTile(ImportKind kind, int size, QWidget* parent = nullptr);

    ImportKind kind() const { return kind_; }
    // In the current appearance.
    QColor fill() const;
    QColor tint() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ImportKind kind_;
};

// A warm box with a warning sign and the whole sentence, the caller's actions below it.
class VantleNotice : public QFrame {
    Q_OBJECT

public:
    VantleNotice(const QString& text, QWidget* parent = nullptr);

    QBoxLayout* actions() const { return actions_; }
    static QColor fill();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QBoxLayout* actions_;
};

// A pane's state, centred: the symbol, the title, the detail when there is one, a spinner while
// busy, and the caller's actions below, at most 320 wide.
class VantleImportMessage : public QWidget {
    Q_OBJECT

public:
    VantleImportMessage(const QString& symbol, const QString& title, const QString& detail, bool busy,
                        QWidget* parent = nullptr);

    QBoxLayout* actions() const { return actions_; }

private:
    QBoxLayout* actions_;
};

// A card of the import screens: the caller's content stacked inside 16 points of padding, on its
// fill, rounded by 20 with a hairline border and a faint shadow.
class VantleImportCard : public QFrame {
    Q_OBJECT

public:
    using Fill = QColor (*)();

    VantleImportCard(Fill background, QWidget* parent = nullptr);

    QBoxLayout* content() const;
    QColor background() const { return background_(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Fill background_;
};

// An outlined capsule in the subtle surface with its title in the accent colour, at least 44 high.
class VantleSecondaryButton : public QPushButton {
    Q_OBJECT

public:
    VantleSecondaryButton(const QString& title, bool fullWidth, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A capsule toggle with a symbol and a title: the accent fill and white while active, else the muted
// surface. It reads as a button, selected while active.
class VantlePill : public QPushButton {
    Q_OBJECT

public:
    VantlePill(const QString& title, const QString& symbol, bool isActive, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The title and symbol ink of an inactive pill, the same in both appearances.
    static QColor idleInk();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
};

// Announces a chosen PDF or Word document, whose text is read when the import goes on.
class ImportDocumentCard : public VantleImportCard {
    Q_OBJECT

public:
    ImportDocumentCard(const QString& sourceName, QWidget* parent = nullptr);

    // "PDF document" for a .pdf in any case, else "Word document".
    static QString kindLabel(const QString& sourceName);
};

// Timed lines in order: the start time, then the speaker when there is one above the text. Each row
// reads as one element: time, speaker and text.
class ImportLines : public QWidget {
    Q_OBJECT

public:
    ImportLines(const std::vector<ImportLine>& lines, QWidget* parent = nullptr);
};

namespace import_components {

// The symbol of a kind: "waveform", "note.text", "text.quote".
QString kindSymbol(ImportKind kind);
// A small upper-case label over a group.
QLabel* sectionLabel(const QString& text, QWidget* parent);
// A notice with one secondary action, when titled.
VantleNotice* notice(const QString& text, const QString& objectName, const QString& actionTitle,
                     const QString& actionObjectName, std::function<void()> action, QWidget* parent);
// A card on the card surface, or the subtle surface of field cards.
QFrame* card(bool fieldBackground, const QString& objectName, QWidget* parent);
QBoxLayout* cardLayout(QFrame& card);
// The kind's tile, an eyebrow, the title in the serif face and, unless empty, a metadata line.
QWidget* header(ImportKind kind, const QString& eyebrow, const QString& title, const QString& metadata,
                QWidget* parent);
// Reading text as the cards show it.
SelectableText* text(const QString& text, QWidget* parent);
// A secondary button of its natural size.
QPushButton* secondaryButton(const QString& title, const QString& objectName, QWidget* parent);
// "M4A · 1.2 MB · 12:34": the parts present, joined by middle dots.
QString metadataLine(const QString& sourceName, std::optional<qint64> byteCount, std::optional<double> duration);
// A scrolling page of at most 600 points, centred, with the children's layout.
QWidget* page(const QString& objectName, QWidget* parent, QBoxLayout*& content);

} // namespace import_components
} // namespace keldra
