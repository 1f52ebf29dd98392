/*
 * Drives an in-app update as coroutines that poll the store's operations once per frame.
 * StartUpdate makes the client and starts CheckForUpdate, which on success awaits
 * StartImmediateUpdate; both send the outcome to analytics with the installed version, and a
 * failed check or request is also shown on the update page. The client in appUpdateManager serves
 * both steps, so it must stay until the second has made its request.
 */
#include "services/GoogleUpdateManager.h"

#include "engine/core/Log.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Application.h"
#include "engine/platform/Services.h"
#include "ui/UIGameUpdate.h"

namespace knot {
namespace {

// Analytics must never stop the update flow.
void SendGuarded(const std::string& name, const std::string& item) {
    try {
        Analytics::LogEvent(name, {{Analytics::ParameterItemName, item}});
    } catch (...) {
    }
}

void ShowFailed() {
    if (UIGameUpdate* page = UIGameUpdate::Instance.get()) page->ShowUpdateFailedMassage();
}

}  // namespace

void GoogleUpdateManager::UpdateGame() {
    if (Application::platform() != "Android") return;
    StartUpdate();
}

void GoogleUpdateManager::StartUpdate() {
    InAppUpdateService* service = Services::inAppUpdate;
    if (!service) {
        Log::Error("no in-app update service connected");
        ShowFailed();
        return;
    }
    appUpdateManager = service->CreateClient();
    StartSequence(CheckForUpdate());
}

Sequence GoogleUpdateManager::CheckForUpdate() {
    // Held by shared_ptr across frames, since the loop reads the operation again after every
    // suspension.
    std::shared_ptr<const AppUpdateInfoOperation> op = appUpdateManager->GetAppUpdateInfo();
    Log::Info("checking for updates");
    while (!op->IsDone)
        co_await NextFrame{};
    const std::string installed = Application::version();
    if (op->IsSuccessful) {
        Log::Info("appUpdateInfoOperation.Error:", ToString(op->Error));
        Log::Info("appUpdateInfoOperation.isdone:", op->IsDone ? "True" : "False");
        SendGuarded("UpdateGame_GetInfo_Success", installed);
        AppUpdateOptions options;
        options.immediate = true;
        options.allowAssetPackDeletion = false;
        // Awaited, so the check ends only after the update request has; Result may be empty, which
        // StartImmediateUpdate tests before using it.
        Sequence next = StartImmediateUpdate(op->Result, options);
        co_await std::move(next);
    } else {
        Log::Info(ToString(op->Error));
        // The item name joins version and error with a space: version 1.0.19 gives "1.0.19 "
        // followed by the error's text.
        SendGuarded("UpdateGame_GetInfo_Failed", installed + " " + ToString(op->Error));
        ShowFailed();
    }
}

Sequence GoogleUpdateManager::StartImmediateUpdate(std::optional<AppUpdateInfo> info,
                                                   AppUpdateOptions options) {
    if (!info) {
        Log::Info("appUpdateInfoResult==null");
        co_return;
    }
    std::shared_ptr<const AppUpdateRequest> request = appUpdateManager->StartUpdate(*info, options);
    while (!request->IsDone)
        co_await NextFrame{};
    const std::string installed = Application::version();
    // Installed is the one status taken as success; a request that finishes with any other status
    // is reported and shown as failed.
    if (request->Status == AppUpdateStatus::Installed) {
        Log::Info("google Update result: ", ToString(request->Status), "   error: ", ToString(request->Error),
                  "   TotalBytesToDownload: ", request->TotalBytesToDownload);
        SendGuarded("UpdateGame_Success", installed);
    } else {
        Log::Info("google Update failed: ", ToString(request->Status));
        SendGuarded("UpdateGame_Failed", installed + " " + ToString(request->Error));
        ShowFailed();
    }
}

}  // namespace knot
