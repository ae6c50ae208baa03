#pragma once

#include "api/models/APIThreadWork.h"

#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace keldra {

// The Thread's linked work: the header, then one row per linked item with its progress and an
// unlink button. Hidden while nothing is linked.
class ThreadWorkSection : public QWidget {
    Q_OBJECT

public:
    using UnlinkHandler = std::function<void(const APIThreadWork::Linked&)>;

    ThreadWorkSection(QWidget* header, UnlinkHandler onUnlink, QWidget* parent = nullptr);

    void setWork(const std::optional<APIThreadWork>& work);

private:
    QWidget* makeRow(const APIThreadWork::Linked& item);

    UnlinkHandler onUnlink_;
    QVBoxLayout* rows_;
    std::optional<APIThreadWork> work_;
};

} // namespace keldra
