/*
 * Shows one placement in two ways and passes results from the rewarded path on to AdsManager. Both
 * paths check readiness first, then give the SDK a callback holding a weak reference to life_.
 * That token dies with the adapter, so a late result finds it expired and leaves the captured this
 * alone.
 */
#include "game/ads/AdsVideo.h"

#include "game/ads/AdsManager.h"
#include "game/device/Config.h"
#include "sdk/ads/ThirdNetwork.h"

using sdk::ads::third::Advertisement;
using sdk::ads::third::ShowOptions;
using sdk::ads::third::ShowResult;

void AdsVideo::Init() {
    if (Advertisement::isSupported()) Advertisement::Initialize(Config::VIDEO_ID_APP(), false);
}

bool AdsVideo::ShowFullAD() {
    if (!Advertisement::IsReady(Advertisement::PLACEMENT)) return false;
    Advertisement::Show(Advertisement::PLACEMENT,
                        ShowOptions{[this, alive = std::weak_ptr<int>(life_)](ShowResult r) {
                            if (alive.lock()) HandleShowResultFull(int(r));
                        }});
    return true;
}

bool AdsVideo::ShowRewardedAd() {
    if (!Advertisement::IsReady(Advertisement::PLACEMENT)) return false;
    Advertisement::Show(Advertisement::PLACEMENT,
                        ShowOptions{[this, alive = std::weak_ptr<int>(life_)](ShowResult r) {
                            if (alive.lock()) HandleShowResult(int(r));
                        }});
    // The type is read from the manager at each raise, not captured, so typeReward has to stay
    // unchanged until the close is raised.
    AdsManager::Raise("OnStartBasedVideo", AdsManager::OnStartBasedVideo, manager_.typeReward);
    return true;
}

void AdsVideo::HandleShowResultFull(int) {}

// Finished raises the reward and then the close; any other result raises the close alone.
void AdsVideo::HandleShowResult(int result) {
    if (result == int(ShowResult::Finished))
        AdsManager::Raise("OnRewardBasedVideo", AdsManager::OnRewardBasedVideo,
                          manager_.typeReward);
    AdsManager::Raise("OnCloseBasedVideo", AdsManager::OnCloseBasedVideo, manager_.typeReward);
}
