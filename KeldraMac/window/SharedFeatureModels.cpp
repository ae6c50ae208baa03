/*
 * Calls each shared model's accessor once with the given state and drops the result, since the
 * calls matter here only for what they attach to that state.
 */
#include "window/SharedFeatureModels.h"

#include "email/GmailDraftSyncSetting.h"
#include "email/GmailOnboardingViewModel.h"
#include "home/HomeViewModel.h"
#include "tasks/TaskGateResume.h"
#include "threads/ArchivedThreadsModel.h"
#include "threads/ThreadsViewModel.h"
#include "work/SharedWorkList.h"

namespace keldra {

void attachSharedFeatureModels(AppState& state)
{
    ThreadsViewModel::shared(state);
    ArchivedThreadsModel::shared(state);
    SharedWorkList::of(state);
    HomeViewModel::shared(state);
    GmailDraftSyncSetting::shared(state);
    GmailOnboardingViewModel::shared(state);
    TaskGateResume::of(state);
}

} // namespace keldra
