#pragma once

#include <QObject>
#include <QUrl>

#include <vector>

namespace keldra::test {

// Takes the addresses the desktop would open, in place of the browser: register it with
// QDesktopServices::setUrlHandler(scheme, &links, "open").
class OpenedLinks : public QObject {
    Q_OBJECT

public:
    std::vector<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.push_back(url); }
};

} // namespace keldra::test
