#pragma once

#include "logging/NetworkCapture.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace keldra {

// The network page of the debug inspector: the captured requests, searchable, with the detail of
// the one selected. Reads the capture; only Clear changes it.
class MacDebugNetworkView : public QWidget {
    Q_OBJECT

public:
    // Characters of a body shown before the preview is cut.
    static constexpr qsizetype previewLimit = 20000;

    explicit MacDebugNetworkView(NetworkCapture& capture = NetworkCapture::shared(), QWidget* parent = nullptr);
    explicit MacDebugNetworkView(QWidget* parent) : MacDebugNetworkView(NetworkCapture::shared(), parent) {}

    // A recorded body as text: none for no or an empty body; the UTF-8 text, cut after previewLimit
    // characters with a note of the full count; a byte count for a body that is not UTF-8.
    static std::optional<QString> preview(const std::optional<QByteArray>& body);
    // URL, host or method containing the lower-cased query.
    static bool matches(const CapturedRequest& request, const QString& lowerQuery);
    static std::pair<QString, QColor> badge(const CapturedRequest& request);
    static QString statusText(const CapturedRequest& request);
    static QString countText(std::size_t count);

    std::vector<const CapturedRequest*> filteredTasks() const;
    void select(quint64 id);
    void clearCapturedRequests();

private:
    void render();
    void renderDetail();

    NetworkCapture& capture_;
    QLineEdit* search_ = nullptr;
    QLabel* count_ = nullptr;
    QPushButton* clear_ = nullptr;
    QWidget* rows_ = nullptr;
    QVBoxLayout* rowColumn_ = nullptr;
    QWidget* empty_ = nullptr;
    QLabel* emptyText_ = nullptr;
    QScrollArea* detail_ = nullptr;
    std::optional<quint64> selectedTaskId_;
};

} // namespace keldra
