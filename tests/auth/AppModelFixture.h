/*
 * Builds the model from the stores and services inherited from the base fixture, so tests and
 * model work on the same objects. Tests reach the sign-in state through the model, and tear-down
 * lets its background work end first.
 */
#pragma once

#include "AuthStateFixture.h"

#include "app/AppDependencies.h"
#include "app/AppModel.h"

namespace keldra::test {

// The application model over the real keychain, real account databases and the stand-in backend.
class AppModelFixture : public AuthStateFixture {
protected:
    void SetUp() override
    {
        // Comes first because the model below takes inherited members.
        AuthStateFixture::SetUp();
        qunsetenv("KELDRA_TESTING");
        // A fixed zone keeps local times independent of the machine.
        qputenv("TZ", "America/New_York");
        model = std::make_unique<AppModel>(AppModel::Stores{
            .tokenStore = store,
            .accountIndex = index,
            .authServices = {.oauthService = oauth,
                             .cleanup = cleanup,
                             .storageMigration = std::make_shared<AccountStorageMigration>(
                                 defaults, std::make_shared<FolderRecordings>(data.path() + "/recordings"),
                                 data.path() + "/support"),
                             .defaults = &defaults,
                             .clock = &clock,
                             .coalescer = &coalescer},
            .defaults = &defaults});
    }

    void TearDown() override
    {
        waitUntil([this] { return !auth().hasBackgroundWork(); });
        if (model->deps())
            model->deps()->deactivate();
        // The services are noted while the model still holds the list and before the base
        // tear-down runs.
        for (const Account& account : auth().accountList().accounts)
            usedServices.push_back(account.keychainService);
        qunsetenv("TZ");
        AuthStateFixture::TearDown();
        model.reset();
    }

    AuthState& auth() const { return model->authState(); }

    bool signInThroughModel(const QString& user, bool freshLogin = false)
    {
        // Chooses the user for the login that follows.
        loginHint = user;
        return runTask(auth().signIn(freshLogin));
    }

    std::unique_ptr<AppModel> model;
};

} // namespace keldra::test
