// GameManager: the tools — the paint bucket that fills every cell of the selected number, the bomb
// that paints a disc around a tapped cell, the magnifier that flies to the hardest-to-spot cell —
// their owned counts, the rewarded videos that grant more (from a tool button or from the moving
// offer) and what each of them reports to analytics.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>

#include <fmt/format.h>

#include "camera/CameraMove.h"
#include "config/ExcelDataMgr.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "game/GameManager.h"
#include "hub/DicEnmy.h"
#include "hub/GameRespons.h"
#include "savedata/DateManager.h"
#include "services/AdMgr.h"
#include "services/AppFlyerEvent.h"
#include "services/MirelEvent.h"
#include "services/SDKManagerTest.h"
#include "sound/SoundManager.h"
#include "voxel/VoxelManager.h"

using engine::Log;
using engine::Vec3;

namespace {

using table::gamePropsDefine;

// What differs between the tools and between the two ways of offering a video for one.
struct Offer {
    int tool; // 0 paint bucket, 1 magnifier, 2 bomb
    int32_t Currency::*count;
    const char* letter;    // the use letter of the analytics events
    const char* videoType; // the video type of the analytics events
    const char* placement; // the ad scene name
    int32_t gamePropsDefine::*grant;
    const char* position;       // "fix" (tool button) or "moving" (the moving offer)
    void (*attributionStart)(); // none for the moving offer: its window reports the start
    void (*attributionEnd)();
    HubSlot<>* grantAnimation;
    bool reportsStatus; // the moving bomb also tells, in its video events, whether a video could play
};

// By tool number.
const Offer kButtonOffers[] = {
    {0, &Currency::PaintbucketCount, "b", "porp1", "Item_PaintBucket_AD", &gamePropsDefine::ad_fixed_bucket,
     "fix", &AppFlyerEvent::Item_PaintBucket_AD_Start, &AppFlyerEvent::Item_PaintBucket_AD_End,
     &GameRespons::ShowPro_ani_bucket, false},
    {1, &Currency::MagnifierCount, "m", "porp2", "Item_hint_AD", &gamePropsDefine::ad_fixed_magnifier, "fix",
     &AppFlyerEvent::Item_hint_AD_Start, &AppFlyerEvent::Item_hint_AD_End,
     &GameRespons::ShowPro_ani_magnifier, false},
    {2, &Currency::BoomCount, "g", "porp3", "Item_bomb_AD", &gamePropsDefine::ad_fixed_boom, "fix",
     &AppFlyerEvent::Item_bomb_AD_Start, &AppFlyerEvent::Item_bomb_AD_End, &GameRespons::ShowPro_ani_boom,
     false},
};
const Offer kMovingOffers[] = {
    {0, &Currency::PaintbucketCount, "b", "porp1", "Item_PaintBucket_4_AD",
     &gamePropsDefine::ad_probability_bucket, "moving", nullptr, &AppFlyerEvent::Item_PaintBucket_5_AD_End,
     &GameRespons::ShowPro_ani_bucket, false},
    {1, &Currency::MagnifierCount, "m", "porp2", "Item_hint_10_AD",
     &gamePropsDefine::ad_probability_magnifier, "moving", nullptr, &AppFlyerEvent::Item_hint_5_AD_End,
     &GameRespons::ShowPro_ani_magnifier, false},
    {2, &Currency::BoomCount, "g", "porp3", "Item_bomb_6_AD", &gamePropsDefine::ad_probability_boom, "moving",
     nullptr, &AppFlyerEvent::Item_bomb_5_AD_End, &GameRespons::ShowPro_ani_boom, true},
};

constexpr int kBucket = 0, kMagnifier = 1, kBomb = 2;

// The explosion's rings: cells from `from` to below `to` away from the tapped cell, then a pause.
struct Ring {
    float from, to, pause;
};
constexpr Ring kRings[] = {{0, 2, 0.03f}, {2, 3, 0.04f}, {3, 4, 0.04f}, {4, 5, 0.04f}, {5, 7, 0}};
constexpr int kBlastRadius = 5; // grid points from -5 to 5 on x and y: 121 in all

const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}

const Offer& OfferFor(int tool, bool moving) {
    const int index = tool < 0 ? 0 : tool > 2 ? 2 : tool;
    return (moving ? kMovingOffers : kButtonOffers)[index];
}

// Fills the shared parameter map of one video or offer event; a status below 0 is left out.
void ToolEvent(int stage, const Offer& offer, const char* type, int status) {
    DicEnmy::Eventdic.clear();
    DicEnmy::Eventdic["stage"] = int64_t(stage);
    DicEnmy::Eventdic["position"] = std::string(offer.position);
    DicEnmy::Eventdic["type"] = std::string(type);
    if (status >= 0) DicEnmy::Eventdic["status"] = std::string(TrueFalse(status == 1));
}

int NumberOf(const std::string& text) {
    int number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

float Progress(int done, int total) {
    if (total <= 0) return 0;
    const float p = float(done) / float(total);
    return p > 0 && p < 0.001f ? 0.001f : p;
}

void PlaySound(const char* name) {
    if (SoundManager* sound = SoundManager::InstanceNotAutoCreate()) sound->PlaySound2D(name);
}

// Cells sit on the integer grid, so another candidate at a distance of exactly 1 is one of the six
// face neighbours. The counts come from a dense occupancy grid over the candidates' bounds, or, when
// that box would be too big, from a sorted list of packed positions. Returns them by candidate.
std::vector<int> CountFaceNeighbours(const std::vector<SceneBox*>& boxes) {
    std::vector<int> counts(boxes.size(), 0);
    if (boxes.empty()) return counts;
    struct Cell {
        int x, y, z;
    };
    std::vector<Cell> cells;
    cells.reserve(boxes.size());
    Cell lo{INT32_MAX, INT32_MAX, INT32_MAX}, hi{INT32_MIN, INT32_MIN, INT32_MIN};
    bool onGrid = true;
    for (const SceneBox* b : boxes) {
        // A plain conversion is enough: a position off the grid is caught by the exactness test.
        const Cell c{int(b->pos.x), int(b->pos.y), int(b->pos.z)};
        onGrid = onGrid && float(c.x) == b->pos.x && float(c.y) == b->pos.y && float(c.z) == b->pos.z;
        cells.push_back(c);
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
    }
    if (!onGrid) {
        // Off the grid: the plain distance test, which no shipped model needs.
        for (size_t i = 0; i < boxes.size(); ++i)
            for (const SceneBox* other : boxes)
                if (other != boxes[i] && Vec3::Distance(boxes[i]->pos, other->pos) == 1.0f) ++counts[i];
        return counts;
    }
    // One cell of padding on every side, so a neighbour index never leaves the grid.
    const int64_t nx = int64_t(hi.x) - lo.x + 3, ny = int64_t(hi.y) - lo.y + 3, nz = int64_t(hi.z) - lo.z + 3;
    constexpr int64_t kDenseLimit = int64_t(1) << 24;
    if (nx * ny * nz <= kDenseLimit) {
        std::vector<uint8_t> grid(size_t(nx * ny * nz), 0);
        auto index = [&](const Cell& c) {
            return (int64_t(c.z) - lo.z + 1) * nx * ny + (int64_t(c.y) - lo.y + 1) * nx +
                   (int64_t(c.x) - lo.x + 1);
        };
        for (const Cell& c : cells)
            grid[size_t(index(c))] = 1;
        const int64_t steps[] = {1, -1, nx, -nx, nx * ny, -nx * ny};
        for (size_t i = 0; i < cells.size(); ++i) {
            const int64_t at = index(cells[i]);
            for (int64_t step : steps)
                counts[i] += grid[size_t(at + step)];
        }
        return counts;
    }
    auto pack = [](int64_t x, int64_t y, int64_t z) {
        constexpr int64_t kBias = int64_t(1) << 20;
        return ((x + kBias) << 42) | ((y + kBias) << 21) | (z + kBias);
    };
    std::vector<int64_t> keys;
    keys.reserve(cells.size());
    for (const Cell& c : cells)
        keys.push_back(pack(c.x, c.y, c.z));
    std::sort(keys.begin(), keys.end());
    auto has = [&](int64_t key) { return int(std::binary_search(keys.begin(), keys.end(), key)); };
    for (size_t i = 0; i < cells.size(); ++i) {
        const Cell& c = cells[i];
        counts[i] = has(pack(c.x + 1, c.y, c.z)) + has(pack(c.x - 1, c.y, c.z)) +
                    has(pack(c.x, c.y + 1, c.z)) + has(pack(c.x, c.y - 1, c.z)) +
                    has(pack(c.x, c.y, c.z + 1)) + has(pack(c.x, c.y, c.z - 1));
    }
    return counts;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The tool buttons and their videos

bool GameManager::UsePaintbucket() {
    UseTool(kBucket);
    return GetuserDate().PropGuide;
}

void GameManager::UseBoom() {
    UseTool(kBomb);
}

void GameManager::GetAllNumber_Magnifier() {
    UseTool(kMagnifier);
}

void GameManager::UseTool(int tool) {
    const Offer& offer = OfferFor(tool, false);
    Currency& currency = GetUserDate();
    if (currency.*offer.count > 0) {
        DicEnmy::Eventdic.clear();
        DicEnmy::Eventdic["stage"] = int64_t(CurrentIndex);
        DicEnmy::Eventdic["layer"] = int64_t(Index_Hight);
        DicEnmy::Eventdic["type"] = std::string(offer.letter);
        SendEvent("s_prop_use");
        MirelEvent::Prop_Consume(1, offer.letter, "game");
        if (tool == kBucket) {
            IsUsePainBucket = true;
        } else if (tool == kBomb) {
            IsUseBoom = UseBooming = true;
        } else {
            currency.MagnifierCount -= 1;
            ReFlash(kMagnifier);
            AllNumber_Magnifier.clear();
            for (SceneBox* box : SceneBoxs)
                if (box->IsColouring != 1 && box->number == CurrentNumber) AllNumber_Magnifier.push_back(box);
            Calculation();
            PlaySound("prompt");
        }
        return;
    }
    // Until the window's offer popup has been seen, a button without tools does nothing.
    if (currency.first_Watch_Popup) return;
    OfferVideo(tool, false);
}

void GameManager::DynamicProp(int status) {
    if (status < 0 || status > 2) {
        Log::Error(fmt::format("DynamicProp: no tool {}", status));
        return;
    }
    OfferVideo(status, true);
}

void GameManager::OfferVideo(int tool, bool moving) {
    const Offer& offer = OfferFor(tool, moving);
    const bool canPlay = AdMgr::IsCanPlayVideo();
    const int status = offer.reportsStatus ? int(canPlay) : -1;
    ToolEvent(CurrentIndex, offer, offer.videoType, status);
    SendEvent("s_video_click");
    if (offer.attributionStart) offer.attributionStart();
    if (canPlay) {
        ToolEvent(CurrentIndex, offer, offer.videoType, status);
        SendEvent("s_video_show");
        AdMgr::ShowRewardVideo(offer.placement, [tool, moving](bool watched) {
            if (GameManager* game = GameManager::InstanceNotAutoCreate(); game && watched)
                game->GrantTool(tool, moving);
        });
    } else {
        if (!moving) GameRespons::PopNoad_gamePanel.Raise();
        ToolEvent(CurrentIndex, offer, offer.videoType, status);
        SendEvent("s_video_notready");
        if (moving) GameRespons::PopNoad_gamePanel.Raise();
    }
    ToolEvent(CurrentIndex, offer, offer.letter, int(canPlay));
    SendEvent("s_prop_ad");
    if (!moving) SDKManagerTest::Instance()->SendADClickFBEvent();
}

void GameManager::GrantTool(int tool, bool moving) {
    const Offer& offer = OfferFor(tool, moving);
    const table::gamePropsDefine* tuning = ExcelDataMgr::Instance()->GetgameProps();
    const int amount = tuning ? tuning->*offer.grant : 0;
    int32_t& count = GetUserDate().*offer.count;
    // A saved count below zero is read as none, so a grant never leaves the player in debt.
    count = std::max(count, 0) + amount;
    // A watched video is not lost to a crash before the next progress save.
    if (dateManager) dateManager->SetCurrencyDate();
    ReFlash(tool);
    offer.grantAnimation->Raise();
    if (tuning) InsertCdforvideo = float(tuning->Interstitial_CD);
    ToolEvent(CurrentIndex, offer, offer.videoType, offer.reportsStatus ? 1 : -1);
    SendEvent("s_video_reward");
    MirelEvent::Prop_Obtain(amount, std::string(offer.position) + "_" + offer.videoType, "game");
    offer.attributionEnd();
}

void GameManager::ReFlash(int status) {
    const Offer& offer = OfferFor(status, false);
    // A count below zero (a damaged save) shows as none, which the window shows as "AD".
    GameRespons::UsePaintbucket.Raise(offer.tool, std::to_string(std::max(GetUserDate().*offer.count, 0)));
}

void GameManager::ClosePaintAni_Prop() {
    GetuserDate().PropGuide = true;
}

// ---------------------------------------------------------------------------------------------
// The paint bucket

void GameManager::GetAllNumber(const std::string& number) {
    AppFlyerEvent::Use_Item_PaintBucket();
    GetUserDate().PaintbucketCount -= 1;
    ReFlash(kBucket);
    AllNumber.clear();
    for (SceneBox* box : SceneBoxs)
        if (box->number == number) AllNumber.push_back(box);
    StopRoutine(fillRoutine_);
    fillRoutine_ = StartRoutine(FlashSceneNUM());
}

engine::Routine GameManager::FlashSceneNUM() {
    IsUsePainBucket = false;
    UsePaintbucketing = false;
    int shown = colorend;
    engine::Node* model = boxs;
    const int number = NumberOf(CurrentNumber);
    // Counted at once, so the level's count and the painting order are whole before any frame.
    std::vector<SceneBox*> fill;
    fill.reserve(AllNumber.size());
    for (SceneBox* box : AllNumber) {
        if (box->IsColouring == 1 || box->number != CurrentNumber) continue;
        CurrentCount += 1;
        colorend += 1;
        box->pickable = false;
        RecordPoint(box->id);
        NotePainted(box->number);
        box->IsColouring = 1;
        fill.push_back(box);
    }
    if (infos && Index_Hight < int(infos->size()) - 1 && cameraMove) cameraMove->Move_bucket();
    // A fill that completes the level is recorded (a finish counted and stored) with its cells,
    // so a quit during the fill keeps a record that agrees with the completion.
    const bool levelDone = CurrentCount == CurrentScene;
    const bool finished = levelDone && RecordLevel();

    VoxelManager* voxels = VoxelManager::Instance();
    int countdown = ReSpeed;
    for (SceneBox* box : fill) {
        voxels->PaintedBlock(box->pos);
        GameRespons::ShotColor.Raise(number, CurrentCount == CurrentScene, false);
        shown += 1;
        GameRespons::ShowAllPro.Raise(Progress(shown, totallcolor));
        if (--countdown <= 0) {
            voxels->SubmitPaintedChunkColors();
            countdown = ReSpeed;
            co_await engine::NextFrame{};
            // The player left the model meanwhile: its cells are gone.
            if (boxs != model) {
                UsePaintbucketing = true;
                co_return;
            }
        }
    }
    voxels->SubmitPaintedChunkColors();
    AllNumber.clear();
    if (finished)
        ShowFinish();
    else if (levelDone)
        NextLevel();
    co_await engine::WaitForSeconds{0.5f};
    UsePaintbucketing = true;
}

// ---------------------------------------------------------------------------------------------
// The bomb

void GameManager::Boom(Vec3 point) {
    IsUseBoom = false;
    PlaySound("boo");
    StopRoutine(boomRoutine_);
    boomRoutine_ = StartRoutine(_Boom(point));
}

engine::Routine GameManager::_Boom(Vec3 point) {
    boom_effect = true;
    engine::Node* model = boxs;
    struct Spot {
        Vec3 world;
        float distance;
    };
    std::vector<Spot> spots;
    spots.reserve(size_t((2 * kBlastRadius + 1) * (2 * kBlastRadius + 1)));
    for (int i = -kBlastRadius; i <= kBlastRadius; ++i)
        for (int j = -kBlastRadius; j <= kBlastRadius; ++j)
            spots.push_back(
                {{point.x + float(i), point.y + float(j), point.z}, std::sqrt(float(i * i + j * j))});
    co_await engine::WaitForSeconds{0.02f};

    for (const Ring& ring : kRings) {
        if (boxs != model) break;
        engine::Camera* camera = cameraMove ? cameraMove->MainCamera : engine::Camera::main();
        if (camera)
            for (const Spot& spot : spots)
                if (spot.distance >= ring.from && spot.distance < ring.to)
                    ShotColor(camera->WorldToScreenPoint(spot.world));
        if (ring.pause > 0) co_await engine::WaitForSeconds{ring.pause};
    }

    boom_effect = false;
    UseBooming = false;
    if (boxs != model) co_return;
    CurrentNumber = num;
    GetUserDate().BoomCount -= 1;
    AppFlyerEvent::Use_Item_bomb();
    ReFlash(kBomb);
}

// ---------------------------------------------------------------------------------------------
// The magnifier

void GameManager::Calculation() {
    const std::vector<SceneBox*>& candidates = AllNumber_Magnifier;
    const std::vector<int> counts = CountFaceNeighbours(candidates);
    // The order of CopareToadjacent, kept stable; the counts are small, so they are counted out.
    int most = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
        candidates[i]->adjacent = counts[i];
        most = std::max(most, counts[i]);
    }
    std::vector<size_t> start(size_t(most) + 2, 0);
    for (int n : counts)
        ++start[size_t(n) + 1];
    for (size_t i = 1; i < start.size(); ++i)
        start[i] += start[i - 1];
    adjs.assign(candidates.size(), nullptr);
    for (size_t i = 0; i < candidates.size(); ++i)
        adjs[start[size_t(counts[i])]++] = candidates[i];
    CameraMove_Magnifier();
    AppFlyerEvent::Use_Item_hint();
}

void GameManager::CameraMove_Magnifier() {
    if (adjs.empty() || !cameraMove) return;
    SceneBox* target = adjs[0];
    // Of two equally isolated cells, the one the player cannot see now is the better hint.
    if (adjs.size() > 1 && adjs[0]->adjacent == adjs[1]->adjacent && InView(CellPosition(*adjs[0])) &&
        !InView(CellPosition(*adjs[1])))
        target = adjs[1];
    cameraMove->MoveTo_Magnifier(CellPosition(*target));
}

bool GameManager::InView(Vec3 at) const {
    engine::Camera* camera = cameraMove ? cameraMove->MainCamera : engine::Camera::main();
    if (!camera) return false;
    const Vec3 viewport = camera->WorldToViewportPoint(at);
    const engine::Node* eye = camera->node();
    return viewport.x > 0 && viewport.x < 1 && viewport.y > 0 && viewport.y < 1 &&
           Vec3::Dot(eye->forward(), at - eye->position()) > 0;
}
