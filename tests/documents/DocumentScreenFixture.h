#pragma once

// The document screen over the stand-in's real asset shape and document routes.

#include "api/APIClient.h"
#include "api/APITransport.h"
#include "app/AppState.h"
#include "app/MacTab.h"
#include "app/MacTabSession.h"
#include "core/Defaults.h"
#include "documents/DocumentTabState.h"
#include "documents/views/DocumentDraftActions.h"
#include "documents/views/MacDocumentDetailView.h"
#include "documents/views/MacRichTextEditor.h"
#include "support/PageBackground.h"
#include "support/Screenshot.h"
#include "sync/ShapeSyncFixture.h"
#include "sync/ShapeSyncManager.h"
#include "ui/Appearance.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace keldra {

using test::waitUntil;

// An upper limit and not a delay: waitUntil ends as soon as its condition holds.
inline constexpr auto syncWait = std::chrono::seconds(30);

// Replaces the editor's whole text as one edit of the user's.
inline void typeInto(MacRichTextEditor& editor, const QString& markdown)
{
    editor.replaceText(markdown);
}

class DocumentScreenFixture : public test::ShapeSyncFixture {
protected:
    DocumentScreenFixture()
    {
        server->seedDemoShapes(user);
        manager->setDatabase(database, builder, tokens);
    }

    // The order matters. The screen goes first because it works with the manager, then the syncs
    // are told to stop and waited for, so that none is still running when the members and the base
    // class's database are destroyed.
    ~DocumentScreenFixture() override
    {
        screen.reset();
        manager->stopAll();
        manager->waitForStoppedSyncs();
    }

    // The screen over a session of its own, or over the one given (an open tab's, say).
    MacDocumentDetailView& open(const char* assetId, const QString& tabId = QStringLiteral("T1"),
                                std::shared_ptr<MacTabSession> tabSession = nullptr,
                                CodebaseDesignCapability* codebase = nullptr)
    {
        // A session passed in is used as it is, and tabId then goes to the screen alone. Without
        // one, a new session is made for this tab and document.
        session = tabSession ? std::move(tabSession)
                             : std::make_shared<MacTabSession>(tabId, MacSection::write, QString::fromLatin1(assetId), true);
        // The app state and the clock are handed over as plain pointers, so both must outlive the
        // screen.
        screen = std::make_unique<MacDocumentDetailView>(defaults, QString::fromLatin1(assetId), tabId,
                                                         session, true, nullptr,
                                                         MacDocumentDependencies{client, manager, &appState, &clock,
                                                                                 nullptr, {}, codebase});
        screen->resize(900, 640);
        test::fillWithPageBackground(*screen);
        screen->show();
        return *screen;
    }

    // Needs open() to have run, since the session is null until then.
    DocumentTabState& tab() { return session->state<DocumentTabState>(); }

    // The draft row is read as the screen is shown: shown again once the row is local, it finds it.
    void reopenWithDraftRow()
    {
        // A failed ASSERT returns from this helper alone; the calling test carries on after a
        // timeout.
        screen->hide();
        screen->show();
        ASSERT_TRUE(waitUntil([&] { return screen->draftActions()->hasOrigin(); }, syncWait));
        ASSERT_TRUE(waitUntil([&] { return tab().asset().has_value(); }, syncWait));
    }

    std::vector<std::string> savedContents(const char* assetId) const
    {
        std::vector<std::string> bodies;
        for (const auto& request : server->requests("PUT", std::string("/api/private/mobile/assets/") + assetId))
            bodies.push_back(request.body);
        return bodies;
    }

    void serverWrites(const char* assetId, const QString& content)
    {
        log().update(user, "Asset", {{"id", assetId}, {"content", content.toStdString()}});
    }

    void screenshots(const QString& name)
    {
        // The appearance override is shared by the whole process, so it is cleared after the last
        // picture to keep it from leaking into later tests.
        for (const bool dark : {false, true}) {
            Appearance::shared().setOverride(dark);
            test::fillWithPageBackground(*screen);
            QCoreApplication::processEvents();
            test::saveScreenshot(*screen, name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")));
        }
        Appearance::shared().setOverride(std::nullopt);
    }

    // Members are built in this order and destroyed in reverse: the defaults need the folder's
    // path, the client needs the transport, and the screen comes last so that it goes before what
    // it uses.
    AppState appState;
    QTemporaryDir folder;
    Defaults defaults{folder.filePath(QStringLiteral("defaults.json"))};
    std::shared_ptr<APITransport> transport = std::make_shared<APITransport>(builder, tokens);
    std::shared_ptr<APIClient> client = std::make_shared<APIClient>(transport, builder);
    // The delay function completes at once, so pauses the manager asks for through it cost the
    // tests no time.
    std::shared_ptr<ShapeSyncManager> manager = std::make_shared<ShapeSyncManager>(ShapeSyncManager::Options{
        &clock, [](std::chrono::milliseconds, std::stop_token) -> QCoro::Task<void> { co_return; }, &monitor});
    std::shared_ptr<MacTabSession> session;
    std::unique_ptr<MacDocumentDetailView> screen;
};

} // namespace keldra
