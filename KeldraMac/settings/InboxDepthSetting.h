#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace keldra {

// How many of the newest emails the inbox takes in; one shared instance for the settings screens.
class InboxDepthSetting : public QObject {
    Q_OBJECT

public:
    static constexpr int defaultDepth = 1000;

    explicit InboxDepthSetting(QObject* parent = nullptr) : QObject(parent) {}

    int depth() const { return depth_; }
    void setDepth(int depth);
    bool isLoaded() const { return isLoaded_; }
    void setIsLoaded(bool loaded);
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    void setErrorMessage(std::optional<QString> message);

signals:
    void depthChanged();
    void isLoadedChanged();
    void errorMessageChanged();

private:
    int depth_ = defaultDepth;
    bool isLoaded_ = false;
    std::optional<QString> errorMessage_;
};

} // namespace keldra
