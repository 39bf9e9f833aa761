/*
 * Stands in for a rewarded video with the Panel_Reward window. ShowRewardVideo stores the
 * completion, opens the card and lets the card's outcome come back through DeliverVideoResult; a
 * placement table decides which text and icon the card shows.
 */
#include "services/RewardCard.h"

#include <array>
#include <utility>

#include "engine/core/Log.h"
#include "services/Panel_Reward.h"
#include "ui/UIManager.h"

namespace {

// These are localisation keys, which the card passes to its LocalizationText.
constexpr std::string_view kBucket = "Reward: paint bucket";
constexpr std::string_view kMagnifier = "Reward: magnifier";
constexpr std::string_view kBomb = "Reward: bomb";
constexpr std::string_view kSteps = "Reward: paint steps";
constexpr std::string_view kCapacity = "Reward: step limit";
constexpr std::string_view kGeneric = "Reward: a little gift";

struct Placement {
    std::string_view name;
    RewardCardContent content;
};

// Every placement the game passes: tool buttons, the tool-pack offer, the steps and the
// settlement's capacity raise.
constexpr std::array kPlacements{
    Placement{"Item_PaintBucket_AD", {kBucket, "bucket"}},
    Placement{"Item_PaintBucket_4_AD", {kBucket, "bucket"}},
    Placement{"Item_hint_AD", {kMagnifier, "magnifier"}},
    Placement{"Item_hint_10_AD", {kMagnifier, "magnifier"}},
    Placement{"Item_bomb_AD", {kBomb, "bomb"}},
    Placement{"Item_bomb_6_AD", {kBomb, "bomb"}},
    Placement{"Item_Brush_AD", {kSteps, "steps"}},
    Placement{"Item_Brush0_AD", {kSteps, "steps"}},
    Placement{"Item_limit_AD", {kCapacity, "capacity"}},
};

} // namespace

// Names must match exactly: "Item_bomb_6_AD" gives the bomb, while a name absent from the table
// gets the gift with known set to false.
RewardCardContent RewardCardContentFor(std::string_view placement) {
    for (const Placement& p : kPlacements)
        if (p.name == placement) return p.content;
    return {kGeneric, "gift", false};
}

bool RewardCard::IsCanPlayVideo(const std::string& /*scene*/) {
    return true;
}

void RewardCard::ShowRewardVideo(const std::string& scene, std::function<void(bool)> complete) {
    PlayVideoComplete = std::move(complete);
    UIManager* manager = UIManager::Instance();
    Panel_Reward* card = manager ? manager->ShowWindow<Panel_Reward>() : nullptr;
    if (!card) {
        engine::Log::Error("reward card: the window cannot be shown; the reward for " + scene +
                           " is not given");
        // The caller still hears an outcome, false, when no window opens.
        DeliverVideoResultLater(false);
        return;
    }
    card->Begin(scene, [](bool watched) {
        // Looked up when the card ends, without creating a back-end if none is left by then.
        if (SDKManager* backEnd = SDKManager::InstanceNotAutoCreate()) backEnd->DeliverVideoResult(watched);
    });
    // Raised only once the card has begun, so a window that failed to open is not counted as
    // shown.
    RaiseVideoShowed();
}
