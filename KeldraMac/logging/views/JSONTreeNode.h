#pragma once

#include "core/JsonFwd.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace keldra {

class DisclosureToggle;
class LineLimitedLabel;

// One value of a snapshot as a collapsible tree: objects and arrays fold open to their children,
// anything else is one line. A discarded value stands for an absent one ("nil"). Only displays.
class JSONTreeNode : public QWidget {
    Q_OBJECT

public:
    JSONTreeNode(std::optional<QString> key, const json::Json& value, QWidget* parent = nullptr);
    ~JSONTreeNode() override;

    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);
    // Shows a new value of the same node, keeping open the children that were open.
    void setValue(const json::Json& value);

    // The one-line preview of an object: its text id, then the first of its title-like texts.
    static std::optional<QString> preview(const json::Json& object);
    // One text entry, line feeds as spaces, trimmed, cut after 40 characters as a reader counts
    // them; none otherwise.
    static std::optional<QString> previewField(const char* key, const json::Json& object);
    static QString leafText(const json::Json& value);
    // The line a folded container shows: "{3}" or "[2]" and, for an object, its preview.
    static QString summary(const json::Json& value);

private:
    void rebuildLabel();
    void rebuildChildren();

    std::optional<QString> key_;
    std::unique_ptr<json::Json> value_;
    bool expanded_ = false;
    DisclosureToggle* disclosure_ = nullptr;
    QLabel* label_ = nullptr;
    // An object's preview, on one line, cut at its end where the row runs out.
    LineLimitedLabel* preview_ = nullptr;
    QWidget* children_ = nullptr;
    QVBoxLayout* childColumn_ = nullptr;
};

} // namespace keldra
