// RewardCard: the desktop's rewarded-video back-end. There is no ad network in this build: a
// "video" is a short card (Panel_Reward) that names what the player is about to receive, fills
// for kFillSeconds of game time and can be closed early.
//
// A video is always available. The completion runs once: true when the fill ends, false when
// the player closes the card first (or the card is hidden some other way). A second request
// while the card is up restarts it for the new placement and takes the new completion; the
// first is dropped. The card is a window on the main thread, so completions arrive there.
#pragma once

#include <string>
#include <string_view>

#include "services/SDKManager.h"

// What a card says and shows for a placement name ("Item_PaintBucket_AD", ...).
struct RewardCardContent {
    std::string_view textKey; // localisation key of the reward's name
    std::string_view icon;    // name of the icon node under the card's "Card/Icons"
    bool known = true;        // false: a placement this build does not know; generic text
};
RewardCardContent RewardCardContentFor(std::string_view placement);

class RewardCard : public SDKManager {
public:
    static constexpr float kFillSeconds = 2.0f;

    bool IsCanPlayVideo(const std::string& scene) override;
    bool OffersVideos() const override { return true; }
    void ShowRewardVideo(const std::string& scene, std::function<void(bool)> complete) override;
};
