#pragma once

#include <QString>

namespace keldra {

// Where the user asked for a target of a plan container: from a tab, which is the one to reuse, or
// from the work list, which belongs to no tab.
class MacContainerOrigin {
public:
    enum class Kind { tab, workList };

    static MacContainerOrigin tab(QString tabId) { return MacContainerOrigin(Kind::tab, std::move(tabId)); }
    static MacContainerOrigin workList() { return MacContainerOrigin(Kind::workList, QString()); }

    Kind kind() const { return kind_; }
    // The tab asked from; empty for the work list.
    const QString& tabId() const { return tabId_; }

    bool operator==(const MacContainerOrigin&) const = default;

private:
    MacContainerOrigin(Kind kind, QString tabId) : kind_(kind), tabId_(std::move(tabId)) {}

    Kind kind_;
    QString tabId_;
};

} // namespace keldra
