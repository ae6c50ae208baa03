/*
 * Puts a time limit around keychain operations and checks it against a keychain that does not
 * answer and against the real secret service. The hanging keychain suspends each call and keeps
 * its coroutine handle until release() resumes it, which lets a test see both the time-out and
 * what the abandoned call does later. The last test builds the token store and the account index
 * on the same pair, to show how each turns a time-out into a result or an error.
 */
#include "auth/AccountIndexStore.h"
#include "auth/KeychainTokenStore.h"
#include "auth/TimedKeychain.h"
#include "support/RunTask.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <coroutine>
#include <vector>

using namespace keldra;
using namespace keldra::test;
using namespace std::chrono_literals;

namespace {

// A keychain that gives no answer until released, as a locked keyring waiting for its password.
class HangingKeychain final : public Keychain {
public:
    // Resumes whatever still waits, so that no coroutine stays suspended for good. The members are
    // still alive at this point, so a resumed write can count itself.
    ~HangingKeychain() override { release(); }

    QCoro::Task<std::optional<QString>> value(QString, QString) override
    {
        co_await Hang{this};
        co_return QStringLiteral("late");
    }
    QCoro::Task<void> setValue(QString, QString, QString) override
    {
        co_await Hang{this};
        // Reached only after the release, so it counts writes that finished late.
        ++lateWrites;
    }
    QCoro::Task<void> remove(QString, QString) override { co_await Hang{this}; }
    QCoro::Task<QStringList> services(QString) override
    {
        co_await Hang{this};
        co_return {};
    }

    void release()
    {
        // The list is emptied before the loop: a coroutine that suspends again joins the new list,
        // not the one being walked, and a second release resumes nothing twice.
        for (const auto waiting : std::exchange(waiting_, {}))
            waiting.resume();
    }

    int lateWrites = 0;

private:
    struct Hang {
        HangingKeychain* keychain;
        // Never ready, so each operation suspends and its handle lands in waiting_.
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) const { keychain->waiting_.push_back(waiting); }
        void await_resume() const noexcept {}
    };

    std::vector<std::coroutine_handle<>> waiting_;
};

// Passes only if run throws KeychainTimeoutError with exactly this message; another exception type
// leaves the function and fails the test.
template <class Run>
void expectTimeout(Run run)
{
    try {
        run();
        ADD_FAILURE() << "no time-out";
    } catch (const KeychainTimeoutError& error) {
        EXPECT_EQ(error.userMessage(),
                  QStringLiteral("The keyring did not answer in time. Unlock your keyring and try again."));
    }
}

TEST(TimedKeychainTest, EndsAnOperationThatGetsNoAnswer)
{
    const auto hanging = std::make_shared<HangingKeychain>();
    TimedKeychain keychain(hanging, 20ms);
    expectTimeout([&] { runTask(keychain.value(QStringLiteral("s"), QStringLiteral("k"))); });
    expectTimeout([&] { runTask(keychain.setValue(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v"))); });
    expectTimeout([&] { runTask(keychain.remove(QStringLiteral("s"), QStringLiteral("k"))); });

    // The abandoned write still finishes once the keyring answers; nobody waits for it any more.
    hanging->release();
    // Three operations were resumed, but only setValue counts itself, hence 1.
    EXPECT_EQ(hanging->lateWrites, 1);
}

TEST(TimedKeychainTest, PassesAnswersAndErrorsThrough)
{
    TimedKeychain keychain(std::make_shared<SecretServiceKeychain>());
    // A random service name keeps runs apart in the real keyring, so the first read is sure to
    // find nothing.
    const QString service = QStringLiteral("ai.keldraapp.test.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    EXPECT_EQ(runTask(keychain.value(service, QStringLiteral("k"))), std::nullopt);
    runTask(keychain.setValue(service, QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_EQ(runTask(keychain.value(service, QStringLiteral("k"))), QStringLiteral("v"));
    runTask(keychain.remove(service, QStringLiteral("k")));
    EXPECT_EQ(runTask(keychain.value(service, QStringLiteral("k"))), std::nullopt);
}

// A locked keyring makes the stores fail clearly or read nothing; they never hang.
TEST(TimedKeychainTest, StoresOverALockedKeyringFailClearly)
{
    const auto hanging = std::make_shared<HangingKeychain>();
    const auto keychain = std::make_shared<TimedKeychain>(hanging, 20ms);

    KeychainTokenStore tokens(keychain, QStringLiteral("ai.keldraapp.test.locked"));
    // Loading treats the time-out as having no tokens, while saving reports it, because a lost
    // write must not pass for a stored one.
    EXPECT_EQ(runTask(tokens.load()), std::nullopt);
    expectTimeout([&] {
        runTask(tokens.save(TokenStore::Tokens{.idToken = QStringLiteral("i"), .refreshToken = QStringLiteral("r")}));
    });

    AccountIndexStore index(keychain);
    EXPECT_EQ(runTask(index.load()), AccountList{});
    // The index store does not pass the time-out on: runTask would rethrow it and fail the test
    // here.
    runTask(index.save(AccountList{}));
    // Lets the abandoned calls finish while the stores and the keychain still exist.
    hanging->release();
}

} // namespace
