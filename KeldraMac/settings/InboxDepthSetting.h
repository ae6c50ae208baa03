#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

namespace keldra {

class APIClient;

// How many of the user's newest emails the backend indexes for search; one shared instance for the
// settings screens.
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

    // Reads the stored depth; a failure changes nothing. The client must outlive each call.
    QCoro::Task<void> load(const APIClient& client);
    // Shows the depth at once and takes the backend's answer; a failure puts the old depth back
    // with one sentence. The same depth sends nothing.
    QCoro::Task<void> setDepth(int depth, const APIClient& client);
    // Back to a new setting's values for another account; replies on their way are dropped.
    void reset();

    // A slider position as a depth: to the nearest thousand within 1000 to 10000.
    static int depthForSliderValue(double value);

signals:
    void depthChanged();
    void isLoadedChanged();
    void errorMessageChanged();

private:
    std::uint64_t account_ = 0;
    int depth_ = defaultDepth;
    bool isLoaded_ = false;
    std::optional<QString> errorMessage_;
};

} // namespace keldra
