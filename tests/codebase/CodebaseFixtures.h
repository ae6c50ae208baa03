/*
 * Builds the test surroundings in three layers: a connection store over temporary folders, a real
 * service that launches a copied command-line program, and a design controller on top of that
 * service. Each SetUp runs the one beneath it first, because it uses what that layer made.
 * Teardown goes the other way, so the controller ends before the service, and the service before
 * the objects it was given.
 */
#pragma once

#include "api/catalog/WorkerEndpoints.h"
#include "codebase/CodebaseConnectionStore.h"
#include "codebase/CodebaseDesignController.h"
#include "codebase/ManagedCodebaseService.h"
#include "codebase/ServiceLauncher.h"
#include "codebase/views/CodebaseSettingsView.h"
#include "core/Defaults.h"
#include "support/ScreenshotLightAndDark.h"
#include "support/FileModes.h"
#include "support/GitCheckout.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace keldra {
namespace {

using test::runTask;
using Status = CodebaseConnectionStatus;

// The two scopes differ in the account alone, so what changes between them is due to the user and
// not to the server.
const CodebaseServiceScope storeAlice{QStringLiteral("alice"), QStringLiteral("http://127.0.0.1")};
const CodebaseServiceScope storeBob{QStringLiteral("bob"), QStringLiteral("http://127.0.0.1")};

class CodebaseConnectionStoreTest : public ::testing::Test {
protected:
    void SetUp() override { store.setScope(storeAlice); }

    // Creates missing parents as well, and returns the canonical path so that tests can compare it
    // directly with what the store records.
    QString folder(const QString& name)
    {
        const QString path = QDir(work.path()).filePath(name);
        EXPECT_TRUE(QDir().mkpath(path));
        return QDir(path).canonicalPath();
    }

    QByteArray stored() const
    {
        QFile file(store.filePath(storeAlice));
        // An unreadable or missing file gives no bytes, which differs from the "[]" of a store
        // without connections.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void writeStored(const QByteArray& bytes)
    {
        // The store may not have written yet, so its folder is created here. The file closes on
        // return, which flushes the bytes before the next setScope reads them.
        QDir().mkpath(QFileInfo(store.filePath(storeAlice)).absolutePath());
        QFile file(store.filePath(storeAlice));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QTemporaryDir support;
    QTemporaryDir work;
    // Declared after support, whose path it needs when it is constructed.
    CodebaseConnectionStore store{support.path()};
};

class CodebaseConnectionStatusTest : public CodebaseConnectionStoreTest {
protected:
    void SetUp() override
    {
        CodebaseConnectionStoreTest::SetUp();
        const QString tool = bundle.filePath(QStringLiteral("keldra"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(KELDRA_CLI_STANDIN), tool));
        ManagedCodebaseService::Setup setup;
        // The path is captured by value because the service keeps this function after SetUp has
        // returned.
        setup.locateCLI = [tool] { return std::optional(BundledCLI{tool, std::nullopt, std::nullopt, std::nullopt}); };
        setup.launcher = std::make_shared<ProcessServiceLauncher>();
        setup.applicationSupport = support.path();
        setup.work = &localWork;
        service = std::make_unique<ManagedCodebaseService>(std::move(setup));
        // The service is bound to the same scope as the store, and binding is finished before the
        // test body starts.
        runTask(service->bind(storeAlice, std::make_shared<WorkerEndpoints>(backend.sharedClient()),
                              ServiceCommandStopReason::accountChange));
    }

    Status refreshed(const CodebaseConnection& connection)
    {
        runTask(store.refreshStatus(connection, *service));
        return store.status(connection.id);
    }

    QTemporaryDir bundle;
    // The service holds a pointer to this object, so it is declared before the service and
    // destroyed after it.
    LocalWork localWork;
    test::TestBackend backend;
    std::unique_ptr<ManagedCodebaseService> service;
};

class CodebaseDesignControllerTest : public CodebaseConnectionStatusTest {
protected:
    void SetUp() override
    {
        CodebaseConnectionStatusTest::SetUp();
        // Codex is looked for only where the test puts it, never on this machine.
        made = std::make_unique<CodebaseDesignController>(
            *service, support.path(),
            std::make_unique<CodexLocator>(defaults, std::vector<QString>{}, &CodexLocator::isExecutableFile));
        // The tests use this plain pointer; ownership stays with made.
        controller = made.get();
    }

    Defaults defaults{QDir(support.path()).filePath(QStringLiteral("defaults.json"))};
    std::unique_ptr<CodebaseDesignController> made;
    CodebaseDesignController* controller = nullptr;

};

} // namespace
} // namespace keldra
