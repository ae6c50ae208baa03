#pragma once

#include <httplib.h>

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sandcell::test {

// A loopback HTTP server of files that honours ranges, or answers with a scripted status.
class FileServer {
public:
    FileServer()
    {
        server_.Get(R"(/files/(.+))", [this](const httplib::Request& request, httplib::Response& response) {
            serve(request, response);
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~FileServer()
    {
        // stop() does nothing before the loop runs.
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        server_.stop();
        thread_.join();
    }

    void put(const std::string& name, QByteArray body, int status = 0)
    {
        const std::lock_guard held(lock_);
        files_[name] = {std::move(body), status};
    }
    QUrl url(const std::string& name) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/files/%2").arg(port_).arg(QString::fromStdString(name)));
    }
    // The "Range" headers received, "" for none, in order.
    std::vector<std::string> ranges() const
    {
        const std::lock_guard held(lock_);
        return ranges_;
    }

private:
    struct File {
        QByteArray body;
        int status = 0;
    };
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex lock_;
    std::map<std::string, File> files_;
    std::vector<std::string> ranges_;

    void serve(const httplib::Request& request, httplib::Response& response)
    {
        const std::lock_guard held(lock_);
        const std::string range = request.get_header_value("Range");
        ranges_.push_back(range);
        const auto found = files_.find(request.matches[1]);
        if (found == files_.end()) {
            response.status = 404;
            return;
        }
        const File& file = found->second;
        // The server library cuts the body to the asked range itself, keeping the status it is given.
        response.status = file.status ? file.status : range.empty() ? 200 : 206;
        response.set_content(file.body.toStdString(), "application/octet-stream");
    }
};

} // namespace sandcell::test
