/*
 * Stands in for a phone's services on a desktop: analytics, remote configuration and notifications
 * are backed by files, update requests are refused, and adverts are simulated on screen.
 * DesktopServices owns the service objects and publishes their addresses through Analytics,
 * Attribution and Services until it is destroyed. The file-backed services do their work inside
 * the call. The adverts instead queue loads and events, and Tick, run once a frame, delivers them
 * and times the advert on screen. SyncOverlay then copies that state into AdOverlay, which draws
 * from it.
 */
#include "engine/platform/DesktopServices.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <limits>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/gui/Font.h"
#include "engine/gui/Text.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileIO.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"

namespace knot {
namespace {

using nlohmann::json;

// put_time goes no finer than whole seconds, so the milliseconds are taken separately and padded
// to three digits: 7 ms is written as ".007Z", where an unpadded 7 would read as 700 ms.
std::string UtcStamp(std::chrono::system_clock::time_point t) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count() % 1000;
    std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    std::ostringstream out;
    out << std::put_time(&tm, "%Y-%m-%dT%H:%M:%S") << '.' << std::setw(3) << std::setfill('0') << ms << 'Z';
    return out.str();
}

// Local time with its offset: what a phone would schedule against.
std::string LocalStamp(std::chrono::system_clock::time_point t) {
    std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    std::ostringstream out;
    out << std::put_time(&tm, "%Y-%m-%dT%H:%M:%S%z");
    return out.str();
}

// Clock for load delays and countdowns. It has to keep running while BeginShow has the engine
// suspended, or the countdown of the advert on screen would never end.
double Now() {
    return Time::realtimeSinceStartup;
}

}  // namespace

void JsonLinesAnalytics::LogEvent(const std::string& name, const AnalyticsParameters& parameters) {
    // Starts as an object so that an event without parameters is written as {} and not as null.
    json params = json::object();
    for (const auto& [k, v] : parameters)
        params[k] = v;
    // Indent -1 keeps the record on one line, as one record per line requires. The replace handler
    // swaps invalid UTF-8 for a replacement character; the default handler would throw out of
    // LogEvent.
    Append(json{{"time", UtcStamp(std::chrono::system_clock::now())},
                {"service", "analytics"},
                {"name", name},
                {"parameters", params}}
               .dump(-1, ' ', false, json::error_handler_t::replace));
}

// Goes to the same file in the same shape as LogEvent; the "service" field is what tells the two
// kinds of event apart.
void JsonLinesAnalytics::SendEvent(const std::string& name,
                                   const std::map<std::string, std::string>& values) {
    Append(json{{"time", UtcStamp(std::chrono::system_clock::now())},
                {"service", "attribution"},
                {"name", name},
                {"parameters", values}}
               .dump(-1, ' ', false, json::error_handler_t::replace));
}

// Opens the file anew for each event, so nothing is held open between calls. An empty path turns
// the log off.
void JsonLinesAnalytics::Append(const std::string& line) {
    if (file_.empty()) return;
    std::ofstream out(file_, std::ios::app | std::ios::binary);
    out << line << '\n';
    // Flushed before the test below: a full disk may show up only when the buffer is written out,
    // which would otherwise happen in the destructor, after the check.
    out.flush();
    if (!out && !warned_) {
        warned_ = true;
        Log::Error("cannot append to ", file_.string(), "; analytics events are dropped");
    }
}

// There is nothing to wait for on a desktop, so the answer comes before the call returns.
void FileRemoteConfig::CheckDependencies(std::function<void(DependencyStatus)> done) {
    if (done) done(DependencyStatus::Available);
}

// Merges into the defaults already set: a repeated key takes the newer value, and keys from
// earlier calls stay.
void FileRemoteConfig::SetDefaults(const std::vector<std::pair<std::string, ConfigValue>>& defaults,
                                   std::function<void()> done) {
    for (const auto& [k, v] : defaults)
        defaults_[k] = v;
    if (done) done();
}

// Reads the file into fetched_ only; AllValues does not see the result until Activate copies it.
// The cache expiry is ignored, so each call reads the file again. Success and failure both end in
// the one call to done, with info_ already updated, so a continuation may look at Info().
void FileRemoteConfig::Fetch(std::chrono::seconds, std::function<void(FetchResult)> done) {
    FetchResult result;
    fetched_.clear();
    std::error_code ec;
    // With the error code, a path that cannot be examined counts as missing instead of throwing.
    if (file_.empty() || !std::filesystem::exists(file_, ec)) {
        // Nothing published: as a fetch that could not reach the server.
        info_.lastFetchStatus = LastFetchStatus::Failure;
        info_.lastFetchFailureReason = FetchFailureReason::Error;
        result.faulted = true;
    } else {
        std::string error;
        auto text = ReadTextFile(file_, &error);
        // Parsing with exceptions off returns a discarded value for bad JSON, and an unreadable
        // file leaves null. Both are caught by the test that follows.
        json doc = text ? json::parse(*text, nullptr, false) : json();
        if (!text || doc.is_discarded() || !doc.is_object()) {
            Log::Error(file_.filename().string(), ": ", text ? "not a JSON object" : error,
                       "; the remote values stay as they were");
            info_.lastFetchStatus = LastFetchStatus::Failure;
            info_.lastFetchFailureReason = FetchFailureReason::Error;
            result.faulted = true;
        } else {
            // Booleans and strings keep their type; anything else is stored as its JSON text, so 5
            // becomes "5" and [1,2] becomes "[1,2]".
            for (auto it = doc.begin(); it != doc.end(); ++it) {
                if (it->is_boolean())
                    fetched_[it.key()] = ConfigValue::Bool(it->get<bool>());
                else if (it->is_string())
                    fetched_[it.key()] = ConfigValue::String(it->get<std::string>());
                else
                    fetched_[it.key()] = ConfigValue::String(it->dump());
            }
            // fetchTime moves only on success, so it keeps telling when values were last read.
            info_.lastFetchStatus = LastFetchStatus::Success;
            info_.fetchTime = std::chrono::system_clock::now();
        }
    }
    if (done) done(result);
}

// Replaces the active set as a whole instead of merging: a key that the latest fetch did not
// contain falls back to its default in AllValues.
void FileRemoteConfig::Activate(std::function<void()> done) {
    active_ = fetched_;
    if (done) done();
}

// Defaults go in first and active values overwrite them. With defaults a=1, b=2 and active b=3,
// the result is a=1, b=3.
ConfigValues FileRemoteConfig::AllValues() const {
    ConfigValues all = defaults_;
    for (const auto& [k, v] : active_)
        all[k] = v;
    return all;
}

namespace {
// Both operations come back already finished with ApiNotAvailable, so a caller that polls IsDone
// stops at its first look and takes its error path.
class DesktopUpdateClient : public AppUpdateClient {
  public:
    std::shared_ptr<const AppUpdateInfoOperation> GetAppUpdateInfo() override {
        auto op = std::make_shared<AppUpdateInfoOperation>();
        op->IsDone = true;
        op->Error = AppUpdateErrorCode::ApiNotAvailable;
        return op;
    }
    std::shared_ptr<const AppUpdateRequest> StartUpdate(const AppUpdateInfo&,
                                                        const AppUpdateOptions&) override {
        auto r = std::make_shared<AppUpdateRequest>();
        r->IsDone = true;
        r->Status = AppUpdateStatus::Failed;
        r->Error = AppUpdateErrorCode::ApiNotAvailable;
        return r;
    }
};
}  // namespace

std::unique_ptr<AppUpdateClient> DesktopInAppUpdate::CreateClient() {
    return std::make_unique<DesktopUpdateClient>();
}

FileNotifications::FileNotifications(std::filesystem::path file) : file_(std::move(file)) {
    // Both arrays are put in place before the file is looked at, because the other methods index
    // and walk them without checking. A missing or damaged file leaves this empty document in use.
    doc_ = {{"channels", json::array()}, {"scheduled", json::array()}};
    std::error_code ec;
    if (file_.empty() || !std::filesystem::exists(file_, ec)) return;
    auto text = ReadTextFile(file_);
    json doc = text ? json::parse(*text, nullptr, false) : json();
    // The object test must come first, since value() throws on other JSON types. A missing key
    // yields null, which is no array, so a document lacking either list is rejected too.
    if (doc.is_object() && doc.value("channels", json()).is_array() &&
        doc.value("scheduled", json()).is_array())
        doc_ = std::move(doc);
    else
        Log::Error(file_.filename().string(), ": damaged; starting with no notifications");
}

// Writes the whole document, indented for reading. With an empty path the notifications live in
// memory only. A failed write is logged and the change in doc_ stays.
void FileNotifications::Save() {
    if (file_.empty()) return;
    std::string error;
    if (!WriteFileAtomically(file_, doc_.dump(2), &error)) Log::Error("notifications: ", error);
}

// Keeps only the reminders still to come, compared in whole epoch seconds: at 1000, an entry for
// 1000 is removed and one for 1001 stays. An entry without a time reads as 0 and so counts as
// passed.
void FileNotifications::CancelAllDisplayedNotifications() {
    // A reminder whose time has passed is the one in the status bar.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto nowSeconds = std::chrono::duration_cast<std::chrono::seconds>(now).count();
    auto& list = doc_["scheduled"];
    json kept = json::array();
    for (auto& n : list)
        if (n.value("fireTimeEpoch", std::int64_t{0}) > nowSeconds) kept.push_back(n);
    // Nothing has passed, so the file is left unwritten.
    if (kept.size() == list.size()) return;
    list = std::move(kept);
    Save();
}

// Channels are keyed by id. Registering the same channel again writes nothing, a changed one is
// replaced in its place, and a new id is appended, so a game can register its channels at every
// start without growing the list.
void FileNotifications::RegisterNotificationChannel(const NotificationChannel& channel) {
    auto& channels = doc_["channels"];
    json entry{{"id", channel.id},
               {"name", channel.name},
               {"importance", channel.importance},
               {"description", channel.description}};
    for (auto& c : channels)
        if (c.value("id", "") == channel.id) {
            if (c == entry) return;
            c = entry;
            Save();
            return;
        }
    channels.push_back(entry);
    Save();
}

int FileNotifications::SendNotification(const LocalNotification& n, const std::string& channelId) {
    // The counter is stored in the document, so ids start at 1 and carry on in the next run.
    // Removing old reminders does not turn it back, which keeps their ids from being handed out
    // again.
    int id = doc_.value("nextId", 1);
    doc_["nextId"] = id + 1;
    // The time is stored twice: fireTime for a person reading the file, fireTimeEpoch for the
    // comparison in CancelAllDisplayedNotifications.
    doc_["scheduled"].push_back(
        {{"id", id},
         {"channel", channelId},
         {"title", n.title},
         {"text", n.text},
         {"smallIcon", n.smallIcon},
         {"largeIcon", n.largeIcon},
         {"fireTime", LocalStamp(n.fireTime)},
         {"fireTimeEpoch",
          std::chrono::duration_cast<std::chrono::seconds>(n.fireTime.time_since_epoch()).count()}});
    Save();
    return id;
}

// The advert handed to the game by an app-open load. The game owns it through a shared_ptr, which
// Show needs for shared_from_this, while the service keeps only a weak record of it. Showing is
// passed on to the service, which runs the advert and posts its events back here.
class SimulatedAppOpenAd : public AppOpenAd, public std::enable_shared_from_this<SimulatedAppOpenAd> {
  public:
    explicit SimulatedAppOpenAd(SimulatedAds* owner) : owner_(owner) {}
    void Show() override {
        if (!owner_) return;
        // The posted function holds this reference, so the advert lives until its event is
        // delivered even if the game lets go of it right after Show.
        auto self = shared_from_this();
        if (owner_->settings_.appOpen.displayFails || owner_->fullscreenShowing()) {
            owner_->Post([self] { self->FailedToPresent.Invoke(AdError{"display failed"}); });
            return;
        }
        owner_->BeginShow(SimulatedAds::Kind::AppOpen, self);
    }
    SimulatedAds* owner_;  // cleared when the service goes before the advert
};

SimulatedAds::~SimulatedAds() {
    // BeginShow suspended the engine and Close will no longer run, so the game would stay frozen
    // without this.
    if (Engine* engine = Engine::TryCurrent(); engine && fullscreenShowing()) engine->SetSuspended(false);
    // The game may hold adverts longer than the service lives. Clearing their owner turns a later
    // Show into a no-op instead of a use of a destroyed object.
    for (auto& weak : appOpenAds_)
        if (auto ad = weak.lock()) ad->owner_ = nullptr;
    if (Engine::TryCurrent() && overlay_) Destroy(&overlay_->gameObject());
}

// A missing key only warns. The event is posted, so a handler attached after this call but before
// the next Tick still hears it.
void SimulatedAds::Initialize() {
    if (!hasKey_) Log::Warning("simulated adverts: no SDK key in the services settings");
    Post([this] { SdkInitialized.Invoke(); });
}

// Only the three full-screen kinds have a slot. Any other kind would land on the app-open one, so
// callers deal with Banner before they ask.
SimulatedAds::Slot& SimulatedAds::slot(Kind kind) {
    return kind == Kind::Interstitial ? interstitial_ : kind == Kind::Rewarded ? rewarded_ : appOpen_;
}

const SimulatedFormat& SimulatedAds::format(Kind kind) const {
    switch (kind) {
        case Kind::Interstitial:
            return settings_.interstitial;
        case Kind::Rewarded:
            return settings_.rewarded;
        case Kind::Banner:
            return settings_.banner;
        default:
            return settings_.appOpen;
    }
}

// Queues a load that Tick answers once its time has come. A negative delay counts as zero, and
// even then the answer waits for Tick and never arrives inside the caller's own call.
void SimulatedAds::StartLoad(Kind kind, LoadCallback appOpenDone) {
    pending_.push_back({kind, Now() + std::max(0.0, settings_.loadSeconds), std::move(appOpenDone)});
    if (kind != Kind::Banner) slot(kind).loading = true;
}

// Decides how a due load ends and tells the game, through the format's events or, for app-open,
// through the callback given to Load.
void SimulatedAds::Resolve(PendingLoad& load) {
    const SimulatedFormat& f = format(load.kind);
    int attempt = 0;
    if (load.kind == Kind::Banner) {
        attempt = ++bannerLoads_;
    } else {
        Slot& s = slot(load.kind);
        // Cleared before any event goes out, so that a LoadFailed handler can call Load again at
        // once; a slot still marked as loading would ignore it.
        s.loading = false;
        attempt = ++s.loads;
    }
    // loadFailures is how many first attempts fail, counted per kind. With 2, attempts 1 and 2
    // fail and 3 succeeds; 0 fails none, and a negative number fails them all.
    const bool fails = f.loadFailures < 0 || attempt <= f.loadFailures;
    switch (load.kind) {
        case Kind::Interstitial:
        case Kind::Rewarded: {
            FullscreenAdEvents& ev =
                events(load.kind == Kind::Rewarded ? AdFormat::Rewarded : AdFormat::Interstitial);
            // Set ahead of the event, so a Loaded handler that calls Show finds the advert ready.
            slot(load.kind).ready = !fails;
            if (fails)
                ev.LoadFailed.Invoke(AdErrorCode::NoFill);
            else
                ev.Loaded.Invoke();
            break;
        }
        case Kind::Banner:
            bannerLoaded_ = !fails;
            if (fails)
                banner.LoadFailed.Invoke(AdErrorCode::NoFill);
            else
                banner.Loaded.Invoke();
            break;
        case Kind::AppOpen:
            // Without a callback nobody could receive the advert, so none is made; the attempt has
            // been counted all the same.
            if (!load.appOpenDone) break;
            if (fails) {
                AdError error{"no fill"};
                // The error is a local: the pointer is good only during the callback.
                load.appOpenDone(nullptr, &error);
            } else {
                auto ad = std::make_shared<SimulatedAppOpenAd>(this);
                // Only the adverts still held need telling when the service goes; a
                // dead one's record would also keep its memory (it shares the
                // block of its counts).
                std::erase_if(appOpenAds_, [](const auto& weak) { return weak.expired(); });
                appOpenAds_.push_back(ad);
                load.appOpenDone(ad, nullptr);
            }
            break;
        default:
            break;
    }
}

// Unit ids are ignored, so all units of one format share a slot. A full-screen load is dropped
// without an event while one is under way or an advert is waiting; a banner load starts each time.
void SimulatedAds::Load(AdFormat f, const std::string&) {
    Kind kind = f == AdFormat::Rewarded ? Kind::Rewarded
                : f == AdFormat::Banner ? Kind::Banner
                                        : Kind::Interstitial;
    if (kind != Kind::Banner && (slot(kind).loading || slot(kind).ready)) return;
    StartLoad(kind);
}

bool SimulatedAds::IsReady(AdFormat f, const std::string&) const {
    if (f == AdFormat::Rewarded) return rewarded_.ready;
    if (f == AdFormat::Interstitial) return interstitial_.ready;
    return bannerLoaded_;
}

// Starts the full-screen advert, or posts DisplayFailed. Failures go through Post like the other
// events, so handlers run from Tick and not inside the game's call to Show.
void SimulatedAds::Show(AdFormat f, const std::string&) {
    const bool rewarded = f == AdFormat::Rewarded;
    Kind kind = rewarded ? Kind::Rewarded : Kind::Interstitial;
    FullscreenAdEvents& ev = events(f);
    Slot& s = slot(kind);
    if (!s.ready || fullscreenShowing()) {
        // Captures the event set by reference, so that set must live until the queue has been
        // delivered.
        Post([&ev] { ev.DisplayFailed.Invoke(AdErrorCode::NotReady); });
        return;
    }
    s.ready = false;  // an advert is shown once
    // Tested after ready is cleared: a failed display uses the advert up as well, and the game has
    // to load another.
    if (format(kind).displayFails) {
        Post([&ev] { ev.DisplayFailed.Invoke(AdErrorCode::DisplayFailed); });
        return;
    }
    BeginShow(kind);
}

// Callers must have checked that no other advert is on screen, since showing_ is overwritten. For
// app-open it also holds the advert itself, which keeps it alive while shown.
void SimulatedAds::BeginShow(Kind kind, std::shared_ptr<SimulatedAppOpenAd> appOpen) {
    showing_ = {kind, Now(), false, std::move(appOpen)};
    // A phone pauses the app under a full-screen advert: no frames, no sound.
    if (Engine* engine = Engine::TryCurrent()) engine->SetSuspended(true);
    if (kind == Kind::AppOpen) {
        auto ad = showing_.appOpen;
        // Posted now, ahead of anything Close can post, so the game hears that an advert appeared
        // before it hears that it went.
        Post([ad] {
            ad->Presented.Invoke();
            ad->ImpressionRecorded.Invoke();
            ad->Paid.Invoke("USD", 1000);
        });
    } else {
        FullscreenAdEvents& ev = events(kind == Kind::Rewarded ? AdFormat::Rewarded : AdFormat::Interstitial);
        Post([&ev] {
            ev.Displayed.Invoke();
            ev.RevenuePaid.Invoke();
        });
    }
    SyncOverlay();
}

// Only the first call starts a load. The position is not used: the overlay draws its strip at the
// bottom.
void SimulatedAds::CreateBanner(const std::string&, BannerPosition) {
    if (bannerCreated_) return;
    bannerCreated_ = true;
    StartLoad(Kind::Banner);
}

// May come before the banner has loaded. The wish is remembered, and the strip appears at the
// first sync after a successful load.
void SimulatedAds::ShowBanner(const std::string&) {
    bannerShown_ = true;
    SyncOverlay();
}

void SimulatedAds::HideBanner(const std::string&) {
    bannerShown_ = false;
    SyncOverlay();
}

// Has no check for a load already under way: each call queues its own load and receives its own
// advert.
void SimulatedAds::Load(const std::string&, ScreenOrientation, LoadCallback done) {
    StartLoad(Kind::AppOpen, std::move(done));
}

// Has meaning only while an advert is showing, so callers test fullscreenShowing first. For the
// kinds other than rewarded, a 5-second countdown begun at 10 allows closing from 15 on.
bool SimulatedAds::closeAllowed() const {
    // A rewarded advert may be left early, for nothing.
    return showing_.kind == Kind::Rewarded || Now() - showing_.start >= settings_.countdownSeconds;
}

// 0 means never and 1 means yes; other values leave it to headless mode, where nobody is there to
// press the button.
bool SimulatedAds::closesItself() const {
    if (settings_.closeAutomatically == 0) return false;
    if (settings_.closeAutomatically == 1) return true;
    return Application::isHeadless();
}

void SimulatedAds::PressClose() {
    if (fullscreenShowing() && closeAllowed()) Close();
}

void SimulatedAds::Close() {
    Showing was = std::move(showing_);
    // Moving from showing_ leaves its kind as it was, so it must be reset for fullscreenShowing to
    // turn false.
    showing_ = {};
    if (Engine* engine = Engine::TryCurrent()) engine->SetSuspended(false);
    if (was.kind == Kind::AppOpen) {
        // was ends with this function; the copy in the posted function keeps the advert alive
        // until Dismissed is delivered.
        auto ad = was.appOpen;
        Post([ad] { ad->Dismissed.Invoke(); });
    } else {
        FullscreenAdEvents& ev =
            events(was.kind == Kind::Rewarded ? AdFormat::Rewarded : AdFormat::Interstitial);
        Post([&ev] { ev.Hidden.Invoke(); });
    }
    SyncOverlay();
}

// One frame of the adverts, in order: deliver posted events, answer due loads, run the advert on
// screen, refresh the overlay. Events posted by the last two steps wait for the next frame.
void SimulatedAds::Tick() {
    // Only what was posted before this frame: handlers that post more wait for the next one.
    std::deque<std::function<void()>> due;
    // Swapping also keeps the loop valid: a handler that posts adds to posted_, and growing a
    // deque while walking it would invalidate the iterators.
    due.swap(posted_);
    for (auto& fn : due)
        fn();

    // Due loads are moved out before any is resolved, because their handlers may start new loads
    // and change pending_. They keep the order in which they were queued.
    std::vector<PendingLoad> ready;
    for (std::size_t i = 0; i < pending_.size();) {
        if (pending_[i].at <= Now()) {
            ready.push_back(std::move(pending_[i]));
            pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    for (auto& load : ready)
        Resolve(load);

    if (fullscreenShowing()) {
        const double elapsed = Now() - showing_.start;
        // The flag gives the reward once per showing. This stands before the close checks, so a
        // close in the very frame the countdown ends still earns it, and RewardReceived is queued
        // ahead of Hidden.
        if (showing_.kind == Kind::Rewarded && !showing_.rewarded && elapsed >= settings_.countdownSeconds) {
            showing_.rewarded = true;
            AdReward reward{settings_.rewardLabel, settings_.rewardAmount};
            FullscreenAdEvents& ev = events(AdFormat::Rewarded);
            Post([&ev, reward] { ev.RewardReceived.Invoke(reward); });
        }
        const bool countdownDone = elapsed >= settings_.countdownSeconds;
        if (Input::GetMouseButtonDown(0)) {
            const Vec2 p = Input::mousePosition();
            // The area that responds is half as large again as the drawn button: a radius of 40
            // pixels accepts presses up to 60 away. A press there before closing is allowed does
            // nothing and does not count as a click on the advert.
            if (Vec2::Distance(p, AdOverlay::CloseButtonCenter()) <= AdOverlay::CloseButtonRadius() * 1.5f) {
                if (closeAllowed()) Close();
            } else if (showing_.kind != Kind::AppOpen) {
                FullscreenAdEvents& ev =
                    events(showing_.kind == Kind::Rewarded ? AdFormat::Rewarded : AdFormat::Interstitial);
                Post([&ev] { ev.Clicked.Invoke(); });
            }
        }
        // A press above may already have closed the advert, so both lines ask again whether one is
        // showing; a second Close would post a second event.
        if (fullscreenShowing() && closeAllowed() && Input::GetKeyDown(KeyCode::Escape)) Close();
        if (fullscreenShowing() && countdownDone && closesItself()) Close();
        // The advert covers the game, as on a phone: the press that closed it included.
        Input::Swallow();
    }
    SyncOverlay();
}

// Brings the overlay in line with the advert state: creates it when something is to be drawn,
// removes it when nothing is, and otherwise refreshes its fields. It is safe to call repeatedly
// and runs after each change and at the end of each Tick.
void SimulatedAds::SyncOverlay() {
    const bool wanted = fullscreenShowing() || bannerVisible();
    if (!wanted) {
        if (overlay_) {
            overlay_->SetEnabled(false);  // gone from this frame's picture, not only the next
            Destroy(&overlay_->gameObject());
        }
        overlay_.reset();
        return;
    }
    if (!overlay_) {
        Engine* engine = Engine::TryCurrent();
        // There is nowhere to put the object yet; the next Tick tries again.
        if (!engine || !engine->sceneManager().creationScene()) return;
        auto* go = GameObject::Create("AdOverlay");
        overlay_ = go->AddComponent<AdOverlay>();
    }
    AdOverlay& o = *overlay_;
    // A background colour with negative alpha hides the strip although bannerVisible stays true.
    // Alpha 0, the initial value, still shows it.
    o.banner = bannerVisible() && bannerColor_.a >= 0;
    switch (showing_.kind) {
        case Kind::Interstitial:
            o.look = AdOverlay::Look::Interstitial;
            break;
        case Kind::Rewarded:
            o.look = AdOverlay::Look::Rewarded;
            break;
        case Kind::AppOpen:
            o.look = AdOverlay::Look::AppOpen;
            break;
        default:
            o.look = AdOverlay::Look::None;
            break;
    }
    // The lower bound keeps a countdown of zero from dividing by zero.
    const double countdown = std::max(1e-6, settings_.countdownSeconds);
    const double elapsed = fullscreenShowing() ? Now() - showing_.start : 0;
    o.progress = fullscreenShowing() ? static_cast<float>(std::min(1.0, elapsed / countdown)) : 0;
    // Rounded up so that 0 appears only when the countdown is over: 1.2 s into 5 s leaves 3.8,
    // shown as 4.
    o.secondsLeft = fullscreenShowing()
                        ? static_cast<int>(std::ceil(std::max(0.0, settings_.countdownSeconds - elapsed)))
                        : 0;
    o.closeVisible = fullscreenShowing() && closeAllowed();
}

namespace {

void FillRect(DrawList& list, float x0, float y0, float x1, float y1, Color c) {
    const Vec2 p[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    list.FillConvex(p, c);
}

// A polygon of 40 corners, 9 degrees apart, stands in for the circle.
void Disc(DrawList& list, Vec2 center, float r, Color c) {
    std::vector<Vec2> p;
    const int n = 40;
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / n;
        p.push_back({center.x + r * std::cos(a), center.y + r * std::sin(a)});
    }
    list.FillConvex(p, c);
}

// One line of text centred on `center` (pixels, origin top-left). Without
// the interface's font the overlay still works, only unlabelled.
void Label(DrawList& list, const std::string& text, float pixelSize, Vec2 center, Color c) {
    Font* font = Font::Default();
    if (!font || text.empty()) return;
    TextStyle style;
    style.text = text;
    style.horizontalOverflow = TextStyle::Overflow::Overflow;
    // Small screens can round the size to 0, so it is held to at least one pixel and at most what
    // the font allows.
    const int px = std::clamp(static_cast<int>(std::lround(pixelSize)), 1, Font::kMaxPixelSize);
    const TextStyle::Layout layout = style.LayOut(*font, px, {0, 0});
    Affine2 flip;  // the layout's y runs up from its origin, the overlay's pixels down
    flip.d = -1;
    const Vec2 topLeft{center.x - static_cast<float>(layout.width) / 2,
                       center.y - static_cast<float>(layout.height) / 2};
    DrawTextLayout(list, *font, layout, flip, {topLeft.x, -topLeft.y}, 1, c, MaskInteraction::None);
    list.SetState(false, MaskInteraction::None);
}

}  // namespace

// Two radii in from the right and top edges, which leaves a gap of one radius. At 1920 by 1080 the
// radius is 43.2 and the centre (1833.6, 993.6). Tick's press test and DrawOverlay both use this,
// so the button and its active area move together.
Vec2 AdOverlay::CloseButtonCenter() {
    const float r = CloseButtonRadius();
    return {static_cast<float>(Screen::width) - 2 * r, static_cast<float>(Screen::height) - 2 * r};
}

// 4% of the short side, but at least 12 pixels: a 200-pixel side would give 8 and gets 12.
float AdOverlay::CloseButtonRadius() {
    return std::max(12.0f, static_cast<float>(std::min(Screen::width, Screen::height)) * 0.04f);
}

int AdOverlay::overlayOrder() const {
    return std::numeric_limits<int>::max();
}

// Draws from the fields SyncOverlay set, in pixels from the top left. Later shapes cover earlier
// ones, so the order of calls is the stacking order. A full-screen advert replaces the banner.
void AdOverlay::DrawOverlay(DrawList& list) {
    const auto w = static_cast<float>(Screen::width), h = static_cast<float>(Screen::height);
    const float u = std::min(w, h) / 100.0f;  // one hundredth of the short side
    if (banner && look == Look::None) {
        // At 1080 pixels on the short side u is 10.8 and the strip 86.4 high; the minimum of 50
        // takes over below 625.
        const float bh = std::max(50.0f, 8 * u);
        FillRect(list, 0, h - bh, w, h, {0.93f, 0.93f, 0.95f, 1});
        FillRect(list, 2 * u, h - bh + 1.5f * u, 2 * u + bh - 3 * u, h - 1.5f * u, {0.25f, 0.55f, 0.95f, 1});
        FillRect(list, bh + 2 * u, h - bh * 0.62f, w * 0.7f, h - bh * 0.5f, {0.55f, 0.55f, 0.6f, 1});
        FillRect(list, bh + 2 * u, h - bh * 0.42f, w * 0.5f, h - bh * 0.3f, {0.75f, 0.75f, 0.8f, 1});
    }
    if (look == Look::None) return;
    Color accent = look == Look::Rewarded       ? Color{0.18f, 0.72f, 0.38f, 1}
                   : look == Look::Interstitial ? Color{0.95f, 0.55f, 0.15f, 1}
                                                : Color{0.3f, 0.45f, 0.95f, 1};
    FillRect(list, 0, 0, w, h, {0.06f, 0.06f, 0.09f, 1});
    // The "advert": a panel with a play mark.
    const float pw = w * 0.8f, ph = std::min(h * 0.45f, pw * 1.2f);
    // The panel sits 4 units above the middle to leave room for the bar and the countdown text
    // below. At 1920 by 1080 it is 1536 by 486 and starts 253.8 from the top.
    const float px = (w - pw) / 2, py = (h - ph) / 2 - 4 * u;
    FillRect(list, px, py, px + pw, py + ph, accent);
    const Vec2 c{w / 2, py + ph / 2};
    Disc(list, c, 14 * u, {1, 1, 1, 0.9f});
    // Painted in the panel's colour, so it looks cut out of the white disc. Its farthest corner is
    // about 8.1 units from the centre, well inside the disc's 14.
    const Vec2 tri[3] = {{c.x - 4 * u, c.y - 7 * u}, {c.x + 7 * u, c.y}, {c.x - 4 * u, c.y + 7 * u}};
    list.FillConvex(tri, accent);
    if (look == Look::Rewarded) {
        // The reward: a coin above the panel.
        Disc(list, {w / 2, py - 10 * u}, 6 * u, {1.0f, 0.8f, 0.2f, 1});
        Disc(list, {w / 2, py - 10 * u}, 4 * u, {0.95f, 0.65f, 0.1f, 1});
    }
    // The countdown: a bar that fills.
    const float by = py + ph + 8 * u;
    FillRect(list, px, by, px + pw, by + 3 * u, {0.25f, 0.25f, 0.3f, 1});
    FillRect(list, px, by, px + pw * std::clamp(progress, 0.0f, 1.0f), by + 3 * u, {1, 1, 1, 1});
    const Color white{1, 1, 1, 1}, grey{0.7f, 0.7f, 0.75f, 1};
    // A wide screen leaves little room above the panel: the title stays on screen.
    Label(list, look == Look::Rewarded ? "Rewarded advert" : "Advert", 5 * u,
          {w / 2, std::max(py - 22 * u, 4 * u)}, grey);
    // Stays empty for an unrewarded advert whose countdown is over, and Label draws nothing for
    // empty text.
    std::string countdown;
    if (look == Look::Rewarded)
        countdown = secondsLeft > 0 ? "Reward in " + std::to_string(secondsLeft) + " s" : "Reward earned";
    else if (secondsLeft > 0)
        countdown = "Close in " + std::to_string(secondsLeft) + " s";
    Label(list, countdown, 5 * u, {w / 2, by + 10 * u}, white);
    if (closeVisible) {
        // Top-left pixel origin: the button's screen centre mirrored in y.
        const Vec2 sc = CloseButtonCenter();
        // At a height of 1080, 993.6 from the bottom becomes 86.4 from the top.
        const Vec2 bc{sc.x, h - sc.y};
        const float r = CloseButtonRadius();
        Disc(list, bc, r, {0.92f, 0.92f, 0.92f, 1});
        const float k = r * 0.45f;
        const Vec2 a[2] = {{bc.x - k, bc.y - k}, {bc.x + k, bc.y + k}};
        const Vec2 b[2] = {{bc.x - k, bc.y + k}, {bc.x + k, bc.y - k}};
        list.Stroke(a, r * 0.22f, {0.1f, 0.1f, 0.1f, 1}, false);
        list.Stroke(b, r * 0.22f, {0.1f, 0.1f, 0.1f, 1}, false);
    }
}

// An empty data directory gives each file-backed service an empty path, which they take as having
// no file. The published pointers are to members of this object, so it must stay where it is while
// connected.
DesktopServices::DesktopServices(const std::filesystem::path& dataDir, ServicesSettings settings)
    : analytics_(dataDir.empty() ? std::filesystem::path{} : dataDir / "analytics.jsonl"),
      remoteConfig_(dataDir.empty() ? std::filesystem::path{} : dataDir / "remote_config.json"),
      notifications_(dataDir.empty() ? std::filesystem::path{} : dataDir / "notifications.json"),
      ads_(settings.ads) {
    Analytics::SetService(&analytics_);
    Attribution::SetService(&analytics_);
    Services::ads = &ads_;
    Services::appOpenAds = &ads_;
    Services::remoteConfig = &remoteConfig_;
    Services::inAppUpdate = &inAppUpdate_;
    Services::notifications = &notifications_;
    Services::deployment = std::move(settings.deployment);
    Services::links = std::move(settings.links);
}

// Runs before the members are destroyed, so no published pointer outlives its service. Each check
// leaves alone a service that someone else has connected since; for Services, the ads pointer
// stands for the whole group.
DesktopServices::~DesktopServices() {
    if (Analytics::service() == &analytics_) Analytics::SetService(nullptr);
    if (Attribution::service() == &analytics_) Attribution::SetService(nullptr);
    if (Services::ads == &ads_) Services::DisconnectAll();
}

// Invoked directly and not through Post, so handlers run without waiting for another Tick.
void DesktopServices::ApplicationPaused(bool paused) {
    ads_.AppStateChanged.Invoke(paused ? AppState::Background : AppState::Foreground);
}

}  // namespace knot
