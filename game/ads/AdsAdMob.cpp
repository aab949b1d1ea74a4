/*
 * Loads, shows and replaces three kinds of AdMob ads: banner, interstitial and rewarded video. SDK
 * callbacks do no work themselves: HandOver queues them under a mutex, and DrainEvents, which has
 * to be called regularly, runs the handlers on its caller's thread. A handler can therefore
 * destroy the ad that raised its event. Banners and interstitials are owned objects told apart by
 * serial numbers, while the rewarded video is a shared instance to which this class attaches and
 * from which it detaches.
 */
#include "game/ads/AdsAdMob.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/scene/Fields.h"
#include "game/ads/AdsManager.h"
#include "game/device/Config.h"
#include "game/device/GameHelper.h"

using namespace sdk::ads::first;

AdsAdMob::AdsAdMob(AdsManager& manager) : manager_(manager) {}

AdsAdMob::~AdsAdMob() {
    // The shared video may be gone before this object; its lifetime handle tells, and removing
    // handlers from a dead instance would touch freed memory.
    if (rewardBasedVideo && !rewardedLife_.expired()) DetachRewarded();
}

void AdsAdMob::HandOver(std::function<void()> event) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(std::move(event));
}

void AdsAdMob::DrainEvents() {
    // Checked first: an empty deque still allocates, and most frames have no event.
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        if (queue_.empty()) return;
    }
    std::deque<std::function<void()>> now;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        // Swapped out so the handlers run without the lock. One that queues another event would
        // otherwise deadlock; now that event waits for the next drain.
        now.swap(queue_);
    }
    for (auto& event : now) event();
}

void AdsAdMob::Init() {
    MobileAds::SetiOSAppPauseOnBackground(true);
    MobileAds::Initialize(Config::ADMOB_ID_APP());
}

AdRequest AdsAdMob::CreateAdRequest() {
    AdRequestBuilder builder;
    if (Config::MODE_TEST() == 1) {
        std::string id = GameHelper::GetDeviceTestAdmob();
        if (!id.empty()) {
            engine::Log("=====IdTest Admob: " + id);
            builder.AddTestDevice(id);
        }
    }
    return builder.Build();
}

// ---- Banner ----

void AdsAdMob::RequestBanner(const std::string& strBanner) {
    // Any other string keeps the position as it was. The view receives the position when it is
    // created.
    if (strBanner == "TOP") currentPositionBanner = AdPosition::Top;
    if (strBanner == "BOTTOM") currentPositionBanner = AdPosition::Bottom;
    if (bannerView) return;
    bannerView = std::make_unique<BannerView>(Config::ADMOB_BANNER(), AdSize::Banner(),
                                              currentPositionBanner);
    // Marks the events of this view. If view 1 fails and view 2 replaces it, an event of view 1
    // still in the queue carries 1, does not match 2 and is dropped.
    int serial = ++bannerSerial_;
    auto mine = [this, serial](void (AdsAdMob::*handler)()) {
        return [this, serial, handler] {
            HandOver([this, serial, handler] {
                // Compared when the event is drained, not when it is queued, because the view may
                // be replaced in between.
                if (serial == bannerSerial_) (this->*handler)();
            });
        };
    };
    bannerView->OnAdLoaded = mine(&AdsAdMob::HandleAdLoaded);
    bannerView->OnAdFailedToLoad = [f = mine(&AdsAdMob::HandleAdFailedToLoad)](std::string) {
        f();
    };
    bannerView->OnAdOpening = [] {};
    bannerView->OnAdClosed = [] {};
    bannerView->OnAdLeavingApplication = [] {};
    bannerView->LoadAd(CreateAdRequest());
}

void AdsAdMob::HandleAdLoaded() {
    if (!bannerView) return;
    // Decided at load time, since the wish to show the banner may have changed while it was
    // loading.
    if (manager_.isShowBanner)
        bannerView->Show();
    else
        bannerView->Hide();
}

void AdsAdMob::HandleAdFailedToLoad() {
    if (bannerView) bannerView->Destroy();
    // An empty pointer makes ShowBanner return false and lets the next RequestBanner build a new
    // view; nothing retries here.
    bannerView.reset();
}

bool AdsAdMob::ShowBanner() {
    if (!bannerView) return false;
    bannerView->Show();
    return true;
}

void AdsAdMob::HideBanner() {
    if (bannerView) bannerView->Hide();
}

// ---- Interstitial ----

void AdsAdMob::RequestInterstitial() {
    // One ad at a time, whether it is still loading or ready to show.
    if (interstitial) return;
    interstitial = std::make_unique<InterstitialAd>(Config::ADMOB_FULL());
    int serial = ++interstitialSerial_;
    auto mine = [this, serial](void (AdsAdMob::*handler)()) {
        return [this, serial, handler] {
            HandOver([this, serial, handler] {
                if (serial == interstitialSerial_) (this->*handler)();
            });
        };
    };
    interstitial->OnAdFailedToLoad =
        [f = mine(&AdsAdMob::HandleInterstitialFailedToLoad)](std::string) { f(); };
    interstitial->OnAdClosed = mine(&AdsAdMob::HandleInterstitialClosed);
    interstitial->OnAdLoaded = [] {};
    interstitial->OnAdOpening = [] {};
    interstitial->OnAdLeavingApplication = [] {};
    interstitial->LoadAd(CreateAdRequest());
}

bool AdsAdMob::ShowInterstitial() {
    if (interstitial && interstitial->IsLoaded()) {
        interstitial->Show();
        return true;
    }
    // Starts a load if there is no ad, and does nothing while one is loading. The caller gets
    // false either way and may try again later.
    RequestInterstitial();
    return false;
}

void AdsAdMob::HandleInterstitialFailedToLoad() {
    if (interstitial) interstitial->Destroy();
    // Does not request again at once, which could loop while loads keep failing; the next
    // ShowInterstitial does.
    interstitial.reset();
}

void AdsAdMob::HandleInterstitialClosed() {
    if (interstitial) interstitial->Destroy();
    interstitial.reset();
    // A shown interstitial is used up, so the next one is loaded early. The reset has to come
    // first, or the request would return at its check.
    RequestInterstitial();
}

// ---- Rewarded video ----

void AdsAdMob::AttachRewarded() {
    RewardBasedVideoAd& v = *rewardBasedVideo;
    // Kept for the destructor, which may run after the shared instance has ended.
    rewardedLife_ = v.lifetime();
    auto over = [this](void (AdsAdMob::*handler)()) {
        return [this, handler] { HandOver([this, handler] { (this->*handler)(); }); };
    };
    // Each token's index has to match the event that DetachRewarded removes it from.
    tokens_[0] = v.OnAdLoaded.Add([] {});
    tokens_[1] = v.OnAdFailedToLoad.Add(
        [f = over(&AdsAdMob::HandleRewardBasedVideoFailedToLoad)](std::string) { f(); });
    tokens_[2] = v.OnAdOpening.Add([] {});
    tokens_[3] = v.OnAdStarted.Add(over(&AdsAdMob::HandleRewardBasedVideoStarted));
    tokens_[4] =
        v.OnAdRewarded.Add([f = over(&AdsAdMob::HandleRewardBasedVideoRewarded)](Reward) { f(); });
    tokens_[5] = v.OnAdClosed.Add(over(&AdsAdMob::HandleRewardBasedVideoClosed));
    tokens_[6] = v.OnAdLeavingApplication.Add([] {});
}

void AdsAdMob::DetachRewarded() {
    RewardBasedVideoAd& v = *rewardBasedVideo;
    v.OnAdLoaded.Remove(tokens_[0]);
    v.OnAdFailedToLoad.Remove(tokens_[1]);
    v.OnAdOpening.Remove(tokens_[2]);
    v.OnAdStarted.Remove(tokens_[3]);
    v.OnAdRewarded.Remove(tokens_[4]);
    v.OnAdClosed.Remove(tokens_[5]);
    v.OnAdLeavingApplication.Remove(tokens_[6]);
}

void AdsAdMob::RequestRewardBasedVideo() {
    // A set pointer also means that the handlers are attached, so this check prevents attaching
    // them twice.
    if (rewardBasedVideo) return;
    rewardBasedVideo = &RewardBasedVideoAd::Instance();
    AttachRewarded();
    rewardBasedVideo->LoadAd(CreateAdRequest(), Config::ADMOB_REWARD());
}

bool AdsAdMob::ShowRewardBasedVideo() {
    if (rewardBasedVideo && rewardBasedVideo->IsLoaded()) {
        rewardBasedVideo->Show();
        return true;
    }
    RequestRewardBasedVideo();
    return false;
}

void AdsAdMob::HandleRewardBasedVideoStarted() {
    AdsManager::Raise("OnStartBasedVideo", AdsManager::OnStartBasedVideo, manager_.typeReward);
}

void AdsAdMob::HandleRewardBasedVideoRewarded() {
    AdsManager::Raise("OnRewardBasedVideo", AdsManager::OnRewardBasedVideo, manager_.typeReward);
}

void AdsAdMob::HandleRewardBasedVideoClosed() {
    AdsManager::Raise("OnCloseBasedVideo", AdsManager::OnCloseBasedVideo, manager_.typeReward);
    // Detaching and clearing must both come before the new request: a pointer still set would stop
    // it, and handlers left attached would then run twice per event.
    if (rewardBasedVideo) DetachRewarded();
    rewardBasedVideo = nullptr;
    RequestRewardBasedVideo();
}

void AdsAdMob::HandleRewardBasedVideoFailedToLoad() {
    if (rewardBasedVideo) DetachRewarded();
    rewardBasedVideo = nullptr;
}

void AdsAdMob::DumpState(nlohmann::json& out) const {
    // For the ads, only whether an object exists is written, not whether it has loaded.
    engine::DumpFields(out, *this, VX_FIELDS(AdsAdMob, bannerView, interstitial, rewardBasedVideo),
                       [](const auto& ad) { return ad != nullptr; });
    engine::DumpFields(out, *this, VX_FIELDS(AdsAdMob, currentPositionBanner),
                       [](AdPosition p) { return p == AdPosition::Top ? "TOP" : "BOTTOM"; });
}
