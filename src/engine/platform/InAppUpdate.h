/*
 * Declares the interface through which the game asks for and starts an update of itself. The
 * service hands out a client, the client's info operation yields an AppUpdateInfo, and that goes
 * back into StartUpdate with the options. Both calls return an object at once, which the caller
 * keeps and polls until IsDone.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <optional>

namespace knot {

enum class AppUpdateStatus {
    Unknown,
    Pending,
    Downloading,
    Downloaded,
    Installing,
    Installed,
    Failed,
    Canceled
};
const char* ToString(AppUpdateStatus status);

enum class AppUpdateErrorCode {
    NoError,
    Unknown,
    ApiNotAvailable,
    InvalidRequest,
    UpdateUnavailable,
    UpdateNotAllowed,
    DownloadNotPresent,
    UpdateInProgress,
    InternalError,
    UserCanceled,
    UpdateFailed,
    AppNotOwned
};
const char* ToString(AppUpdateErrorCode code);

enum class UpdateAvailability { Unknown, NotAvailable, Available, InProgress };

struct AppUpdateInfo {
    UpdateAvailability availability = UpdateAvailability::Unknown;
    int availableVersionCode = 0;
};

struct AppUpdateOptions {
    bool immediate = true;
    bool allowAssetPackDeletion = false;
};

// The asynchronous operations of the service: polled a frame at a time.
struct AppUpdateInfoOperation {
    // Read this first: a fresh operation already has IsSuccessful false and Error NoError, so
    // neither tells anything before it is done.
    bool IsDone = false;
    bool IsSuccessful = false;
    AppUpdateErrorCode Error = AppUpdateErrorCode::NoError;
    // Empty by default, so check it before reading the info.
    std::optional<AppUpdateInfo> Result;
};

struct AppUpdateRequest {
    bool IsDone = false;
    AppUpdateStatus Status = AppUpdateStatus::Unknown;
    AppUpdateErrorCode Error = AppUpdateErrorCode::NoError;
    std::int64_t TotalBytesToDownload = 0;
};

class AppUpdateClient {
  public:
    virtual ~AppUpdateClient() = default;
    // The pointer is to const: callers watch the operation but can't change it.
    virtual std::shared_ptr<const AppUpdateInfoOperation> GetAppUpdateInfo() = 0;
    virtual std::shared_ptr<const AppUpdateRequest> StartUpdate(const AppUpdateInfo& info,
                                                                const AppUpdateOptions& options) = 0;
};

// The in-app update service: a fresh client per update request.
class InAppUpdateService {
  public:
    virtual ~InAppUpdateService() = default;
    // The caller owns the client.
    virtual std::unique_ptr<AppUpdateClient> CreateClient() = 0;
};

}  // namespace knot
