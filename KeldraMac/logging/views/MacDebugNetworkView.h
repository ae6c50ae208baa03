#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <optional>

namespace keldra {

// The network page of the debug inspector.
class MacDebugNetworkView : public QWidget {
    Q_OBJECT

public:
    // Characters of a body shown before the preview is cut.
    static constexpr qsizetype previewLimit = 20000;

    explicit MacDebugNetworkView(QWidget* parent = nullptr);

    // A recorded body as text: none for no or an empty body; the UTF-8 text, cut after previewLimit
    // characters with a note of the full count; a byte count for a body that is not UTF-8.
    static std::optional<QString> preview(const std::optional<QByteArray>& body);
};

} // namespace keldra
