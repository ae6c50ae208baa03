#pragma once

#include "api/models/ImportDraft.h"

#include <QString>

#include <functional>
#include <vector>

class QBoxLayout;
class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace keldra::import_components {

// The symbol of a kind: "waveform", "note.text", "text.quote".
QString kindSymbol(ImportKind kind);
// A small upper-case label over a group.
QLabel* sectionLabel(const QString& text, QWidget* parent);
// A centred symbol, title and detail, with a spinner while busy; the layout takes further actions.
QWidget* message(const QString& symbol, const QString& title, const QString& detail, bool busy,
                 const QString& objectName, QWidget* parent);
// A tinted strip with a sentence and, when titled, one secondary action.
QWidget* notice(const QString& text, const QString& objectName, const QString& actionTitle,
                const QString& actionObjectName, std::function<void()> action, QWidget* parent);
// A rounded card on the page (or field) background with a vertical layout of its own.
QFrame* card(bool fieldBackground, const QString& objectName, QWidget* parent);
QBoxLayout* cardLayout(QFrame& card);
// The kind's symbol, an eyebrow, the title in the serif face and a metadata line.
QWidget* header(ImportKind kind, const QString& eyebrow, const QString& title, const QString& metadata,
                QWidget* parent);
// Reading text and timed lines as the cards show them.
QLabel* text(const QString& text, QWidget* parent);
QWidget* lines(const std::vector<ImportLine>& lines, QWidget* parent);
// A secondary button of its natural size.
QPushButton* secondaryButton(const QString& title, const QString& objectName, QWidget* parent);
// "M4A · 1.2 MB · 12:34": the parts present, joined by middle dots.
QString metadataLine(const QString& sourceName, std::optional<qint64> byteCount, std::optional<double> duration);
// A scrolling page of at most 600 points, centred, with the children's layout.
QWidget* page(const QString& objectName, QWidget* parent, QBoxLayout*& content);

} // namespace keldra::import_components
