/*
 * Stands in for the host of design sessions: it records the calls made to it, answers from fields
 * a test sets beforehand, and keeps a map of the designs now prepared. A successful prepare adds
 * to that map and releaseRun takes away from it, after which the ended handler is told. Calling
 * endSession directly reports an end that no release asked for.
 */
#pragma once

#include "codebase/GroundedDesignHosting.h"

#include <functional>
#include <map>
#include <vector>

namespace keldra::test {

inline const RepositoryReading fakeReading{QStringLiteral("github.com/acme/shop"), QStringLiteral("main"),
                                           QStringLiteral("abc123"), QStringLiteral("tree-1")};

// As the service does: a release ends the session and tells the handler.
class DesignHostingFake final : public CodebaseDesignHosting {
public:
    QCoro::Task<PreparedDesign> prepare(QUuid designID, SessionSummaryPurpose purpose, QString folder,
                                        std::optional<QString> codexPath, QString label) override
    {
        // Recorded before the hook and the failure, so a preparation that fails is still counted.
        prepared.push_back({designID, purpose, folder, codexPath, label});
        // Runs before the design is in the map, which lets a test act in the middle of a
        // preparation.
        if (whilePreparing)
            whilePreparing();
        if (prepareFailure)
            std::rethrow_exception(prepareFailure);
        designs[designID] = CodebaseDesignSession{designID};
        co_return PreparedDesign{designID, QStringLiteral("worker-local"), fakeReading, {QStringLiteral("0.162.1"), true},
                                 std::nullopt};
    }

    QCoro::Task<void> releaseRun(QUuid designID, ServiceCommandReleaseRunReason reason) override
    {
        released.emplace_back(designID, reason);
        // Erased before the handler is called, so a handler that looks up this design already
        // finds nothing.
        designs.erase(designID);
        endSession(designID);
        co_return;
    }

    QCoro::Task<ServiceMessage> request(ServiceCommand command) override
    {
        commands.push_back(command);
        co_return attachReply;
    }

    void markAttached(const QUuid& designID) override { attached.push_back(designID); }
    std::optional<CodebaseDesignSession> design(const QUuid& designID) const override
    {
        const auto found = designs.find(designID);
        return found == designs.end() ? std::nullopt : std::optional(found->second);
    }
    void setDesignEndedHandler(std::function<void(const QUuid&)> handler) override { ended = std::move(handler); }
    // Only calls the handler: the entry in designs stays unless releaseRun has removed it.
    void endSession(const QUuid& designID)
    {
        if (ended)
            ended(designID);
    }

    struct Prepare {
        QUuid designID;
        SessionSummaryPurpose purpose;
        QString folder;
        std::optional<QString> codexPath;
        QString label;
    };
    std::vector<Prepare> prepared;
    std::exception_ptr prepareFailure;
    std::function<void()> whilePreparing;
    std::vector<std::pair<QUuid, ServiceCommandReleaseRunReason>> released;
    std::map<QUuid, CodebaseDesignSession> designs;
    std::vector<ServiceCommand> commands;
    // Handed back for every command. A test makes an attach fail by putting a different kind of
    // message here.
    ServiceMessage attachReply{ServiceMessageOk{}};
    std::vector<QUuid> attached;
    std::function<void(const QUuid&)> ended;
};

} // namespace keldra::test
