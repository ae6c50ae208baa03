#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace sandcell {

class KernelChannel;

// The package check run in a notebook's kernel: what the requirements lack, and what pip said.
struct SetupPackages {
    struct Report {
        // Requirements not satisfied before installing.
        std::vector<QString> missing;
        std::vector<QString> installed;
        // The end of pip's error output (else its standard output); none when pip succeeded or did
        // not run.
        std::optional<QString> error;
        // Installed packages neither in the image's base set nor needed by the requirements, sorted.
        std::vector<QString> extras;

        // "missing", "installed" and "extras" required, "error" a string or null; none otherwise.
        static std::optional<Report> decode(const QByteArray& json);

        bool operator==(const Report&) const = default;
    };

    // What the report line the kernel prints begins with.
    static inline const QString marker = QStringLiteral("KELDRA_SETUP ");

    // Checks the requirements in the kernel, installing what is missing with pip when asked. None
    // when the kernel printed no readable report (a requirement pip cannot parse, say); throws
    // what the channel's execute throws.
    static QCoro::Task<std::optional<Report>> run(std::shared_ptr<KernelChannel> channel, std::vector<QString> requirements,
                                                  bool install);
    // The code run sends: the requirements reach the kernel only as one JSON string literal.
    static QString code(const std::vector<QString>& requirements, bool install);
    // The last marked line of the printed text decides.
    static std::optional<Report> reportIn(const QString& printed);
};

} // namespace sandcell
