#pragma once

#include "api/models/APIThreadWork.h"

#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace keldra {

// The Thread's linked work: the header, a line saying where it comes from, then one card per
// linked item, each with "Unlink from Thread" in its context menu when unlinking is offered.
// Hidden while nothing is linked.
class ThreadWorkSection : public QWidget {
    Q_OBJECT

public:
    using UnlinkHandler = std::function<void(const APIThreadWork::Linked&)>;

    ThreadWorkSection(QWidget* header, UnlinkHandler onUnlink, QWidget* parent = nullptr);

    void setWork(const std::optional<APIThreadWork>& work);

private:
    QWidget* makeCard(const APIThreadWork::Linked& item);

    UnlinkHandler onUnlink_;
    QVBoxLayout* rows_;
    int fixedRows_ = 0; // the header and the caption, before the cards
    std::optional<APIThreadWork> work_;
};

} // namespace keldra
