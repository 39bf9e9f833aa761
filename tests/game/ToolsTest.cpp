// The tools: the bucket's paced fill and its one level finish, the bomb's waves and the selection
// it gives back, the magnifier's neighbour counts and its choice between tied cells, the tool
// buttons with and without tools, and the videos that grant tools.
#include "tests/game/ColouringFixture.h"

#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "config/ExcelDataMgr.h"
#include "hub/EventSender.h"
#include "hub/GameRespons.h"
#include "savedata/DateManager.h"
#include "services/SDKManager.h"

namespace {

constexpr const char* kSmall = "路灯";     // the smallest shipped model
constexpr const char* kLarge = "山谷风景"; // the largest, wide enough for the bomb and the magnifier

// Keeps sent events in order, so a test can check a whole sequence through Names() or pick out one
// event through Find(). Tests clear the list before an action to see just what that action
// reports.
struct Recorder : EventSender {
    std::vector<std::pair<std::string, AnalyticsParams>> events;
    void SendEvent(const std::string& name, const AnalyticsParams& params) override {
        events.push_back({name, params});
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : events)
            names.push_back(e.first);
        return names;
    }
    // Gives the first match, or nullptr if the event was not sent. The pointer leads into the
    // vector, so it is valid just until events is cleared or grows again.
    const AnalyticsParams* Find(const std::string& name) const {
        for (const auto& e : events)
            if (e.first == name) return &e.second;
        return nullptr;
    }
};

// An absent key and a value of another type both come back as "<missing>", so a test can expect
// that word to prove that a parameter was not sent as text.
std::string Text(const AnalyticsParams& p, const std::string& key) {
    auto it = p.find(key);
    return it != p.end() && std::holds_alternative<std::string>(it->second)
               ? std::get<std::string>(it->second)
               : "<missing>";
}
// The value must be held as int64_t. An absent key or any other type gives -999, which then fails
// the comparison with a stage or layer instead of throwing.
int64_t Integer(const AnalyticsParams& p, const std::string& key) {
    auto it = p.find(key);
    return it != p.end() && std::holds_alternative<int64_t>(it->second) ? std::get<int64_t>(it->second)
                                                                        : -999;
}

// The front cell of each (x, y) column of the presented level.
std::map<std::pair<int, int>, SceneBox*> FrontCells(const std::vector<SceneBox*>& boxes) {
    std::map<std::pair<int, int>, SceneBox*> front;
    for (SceneBox* b : boxes) {
        // Rounding makes positions such as 2.999 and 3.001 share a column. The map creates a null
        // slot for a new column, which the next line fills; after that a box takes the slot only
        // with a strictly smaller z, so the nearest one wins and the first stays on a tie.
        auto& slot = front[{int(std::lround(b->pos.x)), int(std::lround(b->pos.y))}];
        if (!slot || b->pos.z < slot->pos.z) slot = b;
    }
    return front;
}

// A back-end with a video always ready, whose outcome the test decides.
class ReadyVideos : public SDKManager {
public:
    std::vector<std::string> placements;
    bool IsCanPlayVideo(const std::string&) override { return true; }
    bool OffersVideos() const override { return true; }
    void ShowRewardVideo(const std::string& scene, std::function<void(bool)> complete) override {
        placements.push_back(scene);
        // Keeps the callback instead of calling it. The offer therefore stays open until the test
        // calls DeliverVideoResult, which leaves room to check what is reported before the
        // outcome.
        PlayVideoComplete = std::move(complete);
    }
};

// Adds the recorder and the cell-counting helpers to the colouring fixture. The helpers take any
// IsColouring value other than 1 as unpainted.
class ToolsTest : public ColouringTest {
protected:
    void SetUp() override {
        ColouringTest::SetUp();
        // Has to follow the base SetUp, since game is used here. The game gets a plain pointer,
        // and the recorder is a fixture member so that it lasts for the whole test.
        game->Event_sDK = &events;
    }
    Currency& currency() { return game->GetUserDate(); }
    // The colour number with the most unpainted cells in the presented level.
    std::string BiggestNumber() {
        std::map<std::string, int> counts;
        for (const SceneBox* b : game->SceneBoxs)
            if (b->IsColouring != 1) ++counts[b->number];
        std::string best;
        // The empty check comes first so that counts[best] is read only for a number already in
        // the map, and no entry is added during the loop. Ties go to the number that sorts first
        // as text, where "10" comes before "2". With everything painted the result is an empty
        // string.
        for (const auto& [number, n] : counts)
            if (best.empty() || n > counts[best]) best = number;
        return best;
    }
    int Unpainted(const std::string& number) {
        int n = 0;
        // The whole condition is a bool, so each match adds 1 and each miss adds 0.
        for (const SceneBox* b : game->SceneBoxs)
            n += b->IsColouring != 1 && b->number == number;
        return n;
    }
    // Paints every cell of the presented level but those of `number`, as a fill would count them.
    void PaintAllBut(const std::string& number) {
        // Sets the cells directly and then brings both counters in line with them. It raises no
        // ShotColor and adds nothing to the painting order, so what a test later finds there comes
        // from the fill alone.
        int painted = 0;
        for (SceneBox* b : game->SceneBoxs)
            if (b->number != number && b->IsColouring != 1) b->IsColouring = 1, ++painted;
        game->CurrentCount += painted;
        game->colorend += painted;
    }
    // Holds the touch for one frame and returns right after the release without running another.
    // The caller can thus look at the state while a fill or a bomb is still under way; checks on
    // the finished result need an Until first.
    void Press(const SceneBox& box) {
        input->OnTouch(0, engine::TouchEvent::Down, ScreenOf(box));
        Frames(1);
        input->OnTouch(0, engine::TouchEvent::Up, ScreenOf(box));
    }

    Recorder events;
};

// ---------------------------------------------------------------------------------------------
// The paint bucket

TEST_F(ToolsTest, ABucketFillPaintsReSpeedCellsAFrameAndFreesTheToolsHalfASecondLater) {
    // Two speeds show that the pace follows ReSpeed and is not a fixed number of cells per frame.
    for (const int speed : {5, 3}) {
        SCOPED_TRACE(speed);
        Open(kSmall);
        const std::string number = BiggestNumber();
        const int cells = Unpainted(number);
        ASSERT_GT(cells, speed) << "the fill must take several frames";
        game->ReSpeed = speed;
        game->CurrentNumber = number;
        SceneBox* tapped = FirstUnpainted(number);
        Focus(*tapped);
        const int buckets = currency().PaintbucketCount;
        const int steps = game->stepnum;
        // The first round's fill was stored as it went, so the second opens with it painted.
        const int counted = game->CurrentCount, recorded = int(game->ids.size());

        game->UsePaintbucket();
        EXPECT_TRUE(game->IsUsePainBucket);
        EXPECT_EQ(currency().PaintbucketCount, buckets) << "arming spends nothing";

        // Counts the painted cells by frame number. The map is sorted, so the loop further down
        // meets the frames in the order they ran.
        std::map<int64_t, int> perFrame;
        std::vector<float> progress;
        double lastPaint = 0;
        // The handler captures locals of this loop round by reference, so it must be removed
        // through its owner, this, before the round ends. Otherwise the next round's fill would
        // call it with dead references.
        GameRespons::ShotColor.Add(
            [&](int n, bool, bool bomb) {
                EXPECT_EQ(n, std::stoi(number));
                EXPECT_FALSE(bomb);
                ++perFrame[run().time().frameCount];
                lastPaint = run().time().time;
            },
            this);
        GameRespons::ShowAllPro.Add([&](float p) { progress.push_back(p); }, this);
        const float before = game->GetPro();
        Press(*tapped);
        EXPECT_FALSE(game->IsUsePainBucket);
        EXPECT_FALSE(game->IsUseprop()) << "no tool, colour or gesture while the fill runs";
        // The flag reads the other way round from its name: it is false while a fill runs and true
        // once the tools are free again. Waiting for true therefore waits for the end of the fill
        // and the pause after it.
        ASSERT_TRUE(Until([&] { return game->UsePaintbucketing; }));
        const double released = run().time().time;
        GameRespons::ShotColor.RemoveOwner(this);
        GameRespons::ShowAllPro.RemoveOwner(this);

        // Division rounded up: 12 cells at speed 5 give (12 + 4) / 5 = 3 frames, and 10 cells give
        // 14 / 5 = 2.
        const int frames = (cells + speed - 1) / speed;
        ASSERT_EQ(int(perFrame.size()), frames);
        int total = 0, i = 0;
        for (const auto& [frame, n] : perFrame) {
            // Here i is still the zero-based offset from the first painting frame; the next check
            // raises it.
            EXPECT_EQ(frame, perFrame.begin()->first + i) << "one frame after another";
            // After ++i the count starts at one, so i < frames holds for all but the last frame,
            // which takes the remainder. With 12 cells at speed 5 the frames paint 5, 5 and 12 - 5
            // * 2 = 2.
            EXPECT_EQ(n, ++i < frames ? speed : cells - speed * (frames - 1));
            total += n;
        }
        EXPECT_EQ(total, cells);
        // One progress event for each cell, not one for each frame, even when several cells share
        // a frame.
        ASSERT_EQ(int(progress.size()), cells);
        EXPECT_GT(progress.front(), before);
        for (size_t k = 1; k < progress.size(); ++k)
            EXPECT_GT(progress[k], progress[k - 1]) << "the bar climbs cell by cell";
        EXPECT_FLOAT_EQ(progress.back(), game->GetPro());
        // The small allowance covers rounding in the summed frame times. The upper bound below
        // leaves two frames of 1/60 second, because the release can only be noticed at a frame
        // step.
        EXPECT_GE(released - lastPaint, 0.5 - 1e-4);
        EXPECT_LT(released - lastPaint, 0.5 + 2.0 / 60);

        EXPECT_EQ(Unpainted(number), 0);
        EXPECT_EQ(game->CurrentCount, counted + cells);
        EXPECT_EQ(int(game->ids.size()), recorded + cells);
        EXPECT_EQ(game->stepnum, steps) << "a fill costs no steps";
        EXPECT_EQ(currency().PaintbucketCount, buckets - 1);
    }
}

// A cell painted by a tap still takes the next tap (which finds it painted and paints nothing);
// the cells a bucket fills stop taking taps, so a tap on one passes through it.
TEST_F(ToolsTest, ATappedCellStaysATargetAndAFilledOneDoesNot) {
    Open(kSmall);
    const std::string number = BiggestNumber();
    SceneBox* tapped = FirstUnpainted(number);
    game->CurrentNumber = number;
    Focus(*tapped);
    // Casts a ray through the point where the cell appears now and returns the cell it hits, or
    // nullptr. The screen point is worked out on each call, so the check still holds after Focus
    // has moved the camera.
    const auto picked = [&](const SceneBox& box) {
        const engine::Vec2 at = ScreenOf(box);
        return game->PickAlong(camera()->ScreenPointToRay(at)).cell;
    };
    Tap(ScreenOf(*tapped));
    ASSERT_EQ(tapped->IsColouring, 1);
    EXPECT_EQ(picked(*tapped), tapped);
    const int count = game->CurrentCount, steps = game->stepnum;
    // The cell is already painted, so this second tap must change neither the painted count nor
    // the steps, although the ray still finds the cell.
    Tap(ScreenOf(*tapped));
    EXPECT_EQ(game->CurrentCount, count);
    EXPECT_EQ(game->stepnum, steps);

    // Needs a second unpainted cell of the same number; the tap above used up the first.
    SceneBox* filled = FirstUnpainted(number);
    ASSERT_NE(filled, nullptr);
    Focus(*filled);
    game->UsePaintbucket();
    Press(*filled);
    ASSERT_TRUE(Until([&] { return game->UsePaintbucketing; }));
    EXPECT_EQ(filled->IsColouring, 1);
    EXPECT_EQ(picked(*filled), nullptr);
    EXPECT_EQ(picked(*tapped), tapped) << "the fill leaves what a tap painted before it";
}

TEST_F(ToolsTest, ABucketFillThatEndsTheLevelMovesOnOnceAfterTheLastCell) {
    Open(kSmall);
    const std::string number = BiggestNumber();
    // Leaves a single colour open, so that the bucket's one fill is also what completes the level.
    PaintAllBut(number);
    const int cells = Unpainted(number);
    game->ReSpeed = 2;
    game->CurrentNumber = number;
    SceneBox* tapped = FirstUnpainted(number);
    Focus(*tapped);
    const int level = game->Index_Hight;
    // -1 means the finish has not been seen yet. If it never shows up during the wait, the value
    // stays -1 and the comparison with cells fails.
    int raises = 0, raisesAtFinish = -1;
    GameRespons::ShotColor.Add([&](int, bool, bool) { ++raises; }, this);
    game->UsePaintbucket();
    Press(*tapped);
    ASSERT_FALSE(game->UsePaintbucketing) << "the fill runs";
    // The level index has already moved on while cells are still being painted. The same check
    // after the wait shows that the end of the fill does not move it a second time.
    EXPECT_EQ(game->Index_Hight, level + game->BoxHight) << "the finish is recorded with the fill's cells";
    // The condition also serves as a probe. It notes how many cells had been raised when
    // RePlayStage is first seen at 0, and the test on raisesAtFinish keeps later calls from
    // overwriting that number.
    ASSERT_TRUE(Until([&] {
        if (game->RePlayStage == 0 && raisesAtFinish < 0) raisesAtFinish = raises;
        return game->UsePaintbucketing;
    }));
    GameRespons::ShotColor.RemoveOwner(this);
    EXPECT_EQ(game->Index_Hight, level + game->BoxHight) << "NextScene ran exactly once";
    EXPECT_EQ(raisesAtFinish, cells) << "the finish shows only after the last cell";
    // The stored order is keyed by the index the level had before the fill, written as text, so
    // level is read before the press. Its size equals cells because PaintAllBut leaves no entries
    // there.
    const auto& order = game->dateManager->gameDate.userPoints.at(std::to_string(level));
    EXPECT_EQ(int(order.size()), cells);
}

TEST_F(ToolsTest, AQuitDuringAFillThatFinishesTheModelKeepsTheFinishWithItsCompletion) {
    Open(kSmall);
    const std::string number = BiggestNumber();
    PaintAllBut(number);
    const UserDate& user = game->GetuserDate();
    // Copied as numbers, because user is a reference and would show the raised values once the
    // fill has finished the model.
    const int completed = user.completcount, all = user.All_Completed, town = user.Town_Completed;
    game->ReSpeed = 2;
    game->CurrentNumber = number;
    SceneBox* tapped = FirstUnpainted(number);
    Focus(*tapped);
    game->UsePaintbucket();
    Press(*tapped);
    ASSERT_FALSE(game->UsePaintbucketing) << "the fill runs";
    // The quit must fall between the recorded finish and its replay; otherwise the test would not
    // show that the completion is kept without the replay.
    ASSERT_NE(game->RePlayStage, 0) << "before the replay";
    run().Quit();

    Start();
    game->InitMap(kSmall);
    ASSERT_TRUE(Until([this] { return game->curentGameScene == GameScene::ColouringScene; }));
    // Fetched anew after the restart, so the values are those the new run loaded and not what the
    // earlier reference pointed to.
    const UserDate& again = game->GetuserDate();
    EXPECT_TRUE(game->isComplet) << "the model opens finished";
    EXPECT_EQ(again.completcount, completed + 1) << "and its completion was counted";
    EXPECT_EQ(again.All_Completed, all + 1);
    EXPECT_EQ(again.Town_Completed, town + 1) << "a model of Dream Town";
}

// ---------------------------------------------------------------------------------------------
// The bomb

TEST_F(ToolsTest, TheBombPaintsTheDiscInFiveWavesFreeOfStepsAndGivesTheSelectionBack) {
    Open(kLarge);
    auto front = FrontCells(game->SceneBoxs);
    // A centre whose whole disc is on the model, with as many colours in it as there are.
    SceneBox* centre = nullptr;
    size_t colours = 0;
    // Tries each front cell as the centre and demands all 121 columns of the 11 by 11 square
    // around it. The square holds the whole disc, which lets the later front.at() calls succeed
    // for every offset. The strict comparison keeps the first centre found with the highest number
    // of colours.
    for (const auto& [at, box] : front) {
        std::set<std::string> seen;
        bool full = true;
        for (int i = -5; i <= 5 && full; ++i)
            for (int j = -5; j <= 5 && full; ++j) {
                // A missing column clears full, which also ends both loops, since they test it on
                // each step.
                auto cell = front.find({at.first + i, at.second + j});
                full = cell != front.end();
                if (full) seen.insert(cell->second->number);
            }
        if (full && box->IsColouring != 1 && seen.size() > colours) centre = box, colours = seen.size();
    }
    ASSERT_NE(centre, nullptr);
    const int cx = int(std::lround(centre->pos.x)), cy = int(std::lround(centre->pos.y));
    // A selection that differs from the centre's own colour; if they were equal, a bomb that
    // failed to restore it could go unnoticed.
    std::string other = centre->number == "1" ? "2" : "1";
    game->CurrentNumber = other;
    Focus(*centre);
    // What each grid point should reach: the front cell of its column, by ring.
    constexpr float kRingEnds[] = {2, 3, 4, 5, 7};
    std::map<int32_t, int> expectedWave;
    for (int i = -5; i <= 5; ++i)
        for (int j = -5; j <= 5; ++j) {
            // The distance from the centre picks the ring, and each ring end belongs to the next
            // ring. Offset (1, 1) is 1.41 away and lands in wave 0, (2, 0) is exactly 2 and lands
            // in wave 1, (3, 4) is 5 and lands in wave 4. The corner (5, 5) is 7.07 away, gets 5
            // and stays out of the expected cells.
            const float d = std::sqrt(float(i * i + j * j));
            SceneBox* box = front.at({cx + i, cy + j});
            int wave = 0;
            while (wave < 5 && d >= kRingEnds[wave])
                ++wave;
            if (wave < 5 && box->IsColouring != 1) expectedWave[box->id] = wave;
        }
    // Turns the expected ids back into colours. More than one is needed, or the check that each
    // cell is painted in its own colour would prove little.
    std::set<std::string> numbers;
    for (const auto& [id, wave] : expectedWave)
        for (SceneBox* b : game->SceneBoxs)
            if (b->id == id) numbers.insert(b->number);
    ASSERT_GT(numbers.size(), 1u) << "the disc should hold several colours";

    const int bombs = currency().BoomCount;
    const int steps = game->stepnum;
    game->UseBoom();
    EXPECT_TRUE(game->IsUseBoom);
    EXPECT_TRUE(game->UseBooming);
    std::map<int32_t, int64_t> paintedAt; // id → frame
    std::vector<int64_t> frames;
    GameRespons::ShotColor.Add(
        [&](int n, bool, bool bomb) {
            EXPECT_TRUE(bomb);
            // While the bomb paints, CurrentNumber takes the colour of the cell being painted.
            // That is why the selection has to be given back at the end.
            EXPECT_EQ(std::to_string(n), game->CurrentNumber) << "each cell in its own colour";
            frames.push_back(run().time().frameCount);
        },
        this);
    const double start = run().time().time;
    Press(*centre);
    EXPECT_TRUE(game->boom_effect);
    // boom_effect is true from the press until the last wave is done, so its fall marks the end of
    // the bomb and of the time measured here.
    ASSERT_TRUE(Until([&] { return !game->boom_effect; }));
    const double took = run().time().time - start;
    GameRespons::ShotColor.RemoveOwner(this);

    std::map<int64_t, std::set<int>> wavesByFrame;
    std::set<int32_t> painted;
    for (SceneBox* b : game->SceneBoxs)
        if (b->IsColouring == 1) painted.insert(b->id);
    for (const auto& [id, wave] : expectedWave)
        EXPECT_TRUE(painted.count(id)) << "cell " << id << " of wave " << wave;
    EXPECT_EQ(int(frames.size()), int(expectedWave.size())) << "only the cells the rays reach";
    // The set folds cells painted in the same frame into one entry, so its size is the number of
    // frames that painted anything.
    std::set<int64_t> distinct(frames.begin(), frames.end());
    EXPECT_EQ(distinct.size(), 5u) << "five waves";
    EXPECT_NEAR(took, 0.17, 0.1);
    EXPECT_EQ(game->stepnum, steps);
    EXPECT_EQ(game->CurrentNumber, other) << "the selection from before the bomb";
    EXPECT_FALSE(game->UseBooming);
    EXPECT_EQ(currency().BoomCount, bombs - 1);
    // The bomb's cells are in the painting order like any other.
    EXPECT_EQ(game->ids.size(), expectedWave.size());
}

// ---------------------------------------------------------------------------------------------
// The magnifier

TEST_F(ToolsTest, CalculationCountsFaceNeighboursAndPutsTheMostIsolatedFirst) {
    struct Case {
        const char* name;
        std::vector<engine::Vec3> cells;
        std::vector<int> adjacent; // per cell, in the given order
    };
    // In the first case the middle of the row has two neighbours and its ends one; (3, 1, 0)
    // touches (2, 0, 0) only by a corner and counts none. In the last case 0.5 and 1.5 are exactly
    // one apart, but 3 is 1.5 away from its nearest cell. Rounding the positions to 1, 2 and 3
    // would wrongly make all three a connected row.
    const Case cases[] = {
        {"a row, a diagonal and a gap of two",
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 1, 0}, {5, 0, 0}},
         {1, 2, 1, 0, 0}},
        {"depth counts", {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}}, {1, 2, 1}},
        {"a plus", {{0, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, -1}}, {5, 1, 1, 1, 1, 1}},
        {"far apart", {{0, 0, 0}, {1, 0, 0}, {5e6f, 0, 0}, {5e6f, 1, 0}, {5e6f, 1, 1}}, {1, 1, 1, 2, 1}},
        {"off the grid", {{0.5f, 0, 0}, {1.5f, 0, 0}, {3, 0, 0}}, {1, 1, 0}},
    };
    game->cameraMove = nullptr; // no flight, only the counts and the order
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<SceneBox>> boxes;
        // The list holds plain pointers to cells owned by the previous round's boxes, which are
        // gone by now, so it is emptied before new ones go in.
        game->AllNumber_Magnifier.clear();
        for (const engine::Vec3& at : c.cells) {
            boxes.push_back(std::make_unique<SceneBox>("1", engine::Color32{}, at, 0, 0,
                                                       int32_t(boxes.size()), engine::Vec3()));
            game->AllNumber_Magnifier.push_back(boxes.back().get());
        }
        game->Calculation();
        for (size_t i = 0; i < boxes.size(); ++i)
            EXPECT_EQ(boxes[i]->adjacent, c.adjacent[i]) << "cell " << i;
        ASSERT_EQ(game->adjs.size(), boxes.size());
        // Only the rising order is checked; cells with equal counts may stand in any order.
        for (size_t i = 1; i < game->adjs.size(); ++i)
            EXPECT_LE(game->adjs[i - 1]->adjacent, game->adjs[i]->adjacent);
    }
}

// Two tied candidates: the camera flies to the one the player cannot see, else to the first.
TEST_F(ToolsTest, TheMagnifierPrefersTheTiedCellThatIsOutOfView) {
    Open(kLarge);
    auto front = FrontCells(game->SceneBoxs);
    // The map sorts by x and then y, so its first entry lies in the leftmost column and its last
    // in the rightmost.
    SceneBox* left = front.begin()->second;
    SceneBox* right = std::prev(front.end())->second;
    ASSERT_GT(right->pos.x - left->pos.x, 20) << "the two cells must not fit one zoomed-in view";
    engine::Node* eye = camera()->node();
    const float depth = eye->position().z;
    struct Case {
        const char* name;
        int firstAdjacent, secondAdjacent;
        SceneBox* lookAt; // nullptr: both in view
        bool away;        // the camera looks at neither
        SceneBox* expected;
    };
    // In the last case left has fewer neighbours, so it wins even though right is the one out of
    // view: visibility only decides between equal counts.
    const Case cases[] = {
        {"first in view, second not", 1, 1, left, false, right},
        {"second in view, first not", 1, 1, right, false, left},
        {"both in view", 1, 1, nullptr, false, left},
        {"neither in view", 1, 1, nullptr, true, left},
        {"not tied", 0, 1, left, false, left},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        left->adjacent = c.firstAdjacent;
        right->adjacent = c.secondAdjacent;
        // Set by hand in place of a call to Calculation, so the chosen counts and the order of the
        // two cells are exactly those of the case.
        game->adjs = {left, right};
        if (c.away) {
            eye->SetPosition({game->CellPosition(*left).x - 1000, 0, depth});
            camera()->orthographicSize = 7;
        } else if (c.lookAt) {
            const engine::Vec3 at = game->CellPosition(*c.lookAt);
            eye->SetPosition({at.x, at.y, depth});
            camera()->orthographicSize = 7;
        } else {
            const engine::Vec3 mid = (game->CellPosition(*left) + game->CellPosition(*right)) * 0.5f;
            eye->SetPosition({mid.x, mid.y, depth});
            // Zoomed far out from the midpoint so that both cells fit. The flight must then also
            // bring the size back to 7.
            camera()->orthographicSize = 400;
        }
        // The left cell is out of view only when the camera looks at the right one. With a null
        // lookAt both comparisons are true, so both cells are expected in view.
        EXPECT_EQ(game->InView(game->CellPosition(*left)), c.away ? false : c.lookAt != right);
        EXPECT_EQ(game->InView(game->CellPosition(*right)), c.away ? false : c.lookAt != left);
        game->CameraMove_Magnifier();
        Frames(75); // the flight takes a second
        const engine::Vec3 target = game->CellPosition(*c.expected);
        EXPECT_NEAR(eye->position().x, target.x, 0.01);
        EXPECT_NEAR(eye->position().y, target.y, 0.01);
        EXPECT_FLOAT_EQ(camera()->orthographicSize, 7);
    }
}

TEST_F(ToolsTest, InViewNeedsTheViewportAndTheSideInFront) {
    Open(kSmall);
    SceneBox* box = FirstUnpainted();
    Focus(*box);
    engine::Node* eye = camera()->node();
    const engine::Vec3 at = game->CellPosition(*box);
    EXPECT_TRUE(game->InView(at));
    // The cell still lies on the camera's axis here, so its sideways position alone would pass;
    // only the check for the side in front rejects it.
    eye->SetPosition({at.x, at.y, at.z + 50}); // past the cell, looking away from it
    EXPECT_FALSE(game->InView(at));
    // Now the cell is in front of the camera but 100 units to the side, so this time the viewport
    // check must reject it.
    eye->SetPosition({at.x + 100, at.y, at.z - 50});
    EXPECT_FALSE(game->InView(at));
}

TEST_F(ToolsTest, AMagnifierFliesToAnUnpaintedCellOfTheSelectionOrSpendsOneForNothing) {
    Open(kLarge);
    Frames(30); // the colour bar's own selection after the layout comes first
    engine::Node* eye = camera()->node();
    for (const bool anyLeft : {true, false}) {
        SCOPED_TRACE(anyLeft);
        // "999" stands for a colour without cells, so the second round has nothing to fly to.
        game->CurrentNumber = anyLeft ? BiggestNumber() : "999";
        const int magnifiers = currency().MagnifierCount;
        const engine::Vec3 from = eye->position();
        game->GetAllNumber_Magnifier();
        Frames(75);
        EXPECT_EQ(currency().MagnifierCount, magnifiers - 1);
        if (!anyLeft) {
            EXPECT_TRUE(game->adjs.empty());
            // Compared exactly rather than within a tolerance, since without a target the camera
            // must not move at all.
            EXPECT_EQ(eye->position().x, from.x);
            EXPECT_EQ(eye->position().y, from.y);
            // adjs is empty in this round, so the code below must not reach adjs[0].
            continue;
        }
        ASSERT_FALSE(game->adjs.empty());
        for (const SceneBox* b : game->adjs) {
            EXPECT_EQ(b->number, game->CurrentNumber);
            EXPECT_EQ(b->IsColouring, 0);
        }
        const engine::Vec3 target = game->CellPosition(*game->adjs[0]);
        EXPECT_NEAR(eye->position().x, target.x, 0.01);
        EXPECT_NEAR(eye->position().y, target.y, 0.01);
    }
}

// ---------------------------------------------------------------------------------------------
// Tool buttons

TEST_F(ToolsTest, AToolButtonWithToolsReportsTheUseAndActsAsItsToolDoes) {
    Open(kSmall);
    game->CurrentNumber = BiggestNumber();
    struct Case {
        const char* letter;
        std::function<void()> press;
        std::function<bool()> acted;
    };
    // The bucket and the bomb are only armed by their buttons, which shows in their flags. The
    // magnifier acts at once, which shows in the filled adjs.
    const Case cases[] = {
        {"b", [&] { game->UsePaintbucket(); }, [&] { return game->IsUsePainBucket; }},
        {"g", [&] { game->UseBoom(); }, [&] { return game->IsUseBoom && game->UseBooming; }},
        {"m", [&] { game->GetAllNumber_Magnifier(); }, [&] { return !game->adjs.empty(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        events.events.clear();
        c.press();
        EXPECT_TRUE(c.acted());
        const AnalyticsParams* use = events.Find("s_prop_use");
        ASSERT_NE(use, nullptr);
        EXPECT_EQ(Integer(*use, "stage"), game->CurrentIndex);
        EXPECT_EQ(Integer(*use, "layer"), game->Index_Hight);
        EXPECT_EQ(Text(*use, "type"), c.letter);
        // A button whose tool is in stock must not start the video offer.
        EXPECT_EQ(events.Find("s_video_click"), nullptr);
    }
    // An armed tool that is cancelled keeps its count.
    const int buckets = currency().PaintbucketCount, bombs = currency().BoomCount;
    // The counts were read while both tools were armed, so equal counts afterwards mean that
    // cancelling neither spends nor adds one.
    game->CancelBucket();
    game->CancelBoom();
    EXPECT_FALSE(game->IsUsePainBucket || game->IsUseBoom || game->UseBooming);
    EXPECT_EQ(currency().PaintbucketCount, buckets);
    EXPECT_EQ(currency().BoomCount, bombs);
}

TEST_F(ToolsTest, WithoutToolsAndNoVideoTheButtonOffersNothingButTheNoVideoPopup) {
    Open(kSmall);
    // At zero each button turns from using its tool to offering a video for it.
    currency().PaintbucketCount = currency().MagnifierCount = currency().BoomCount = 0;
    int noVideo = 0;
    GameRespons::PopNoad_gamePanel.Add([&] { ++noVideo; }, this);
    struct Case {
        const char* letter;
        const char* videoType;
        std::function<void()> press;
    };
    const Case cases[] = {
        {"b", "porp1", [&] { game->UsePaintbucket(); }},
        {"m", "porp2", [&] { game->GetAllNumber_Magnifier(); }},
        {"g", "porp3", [&] { game->UseBoom(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        // The window's offer popup not seen yet: nothing at all.
        currency().first_Watch_Popup = true;
        events.events.clear();
        noVideo = 0;
        c.press();
        EXPECT_TRUE(events.events.empty());
        EXPECT_EQ(noVideo, 0);

        // Clearing the flag lets the same press go through to the offer, which then finds no video
        // ready.
        currency().first_Watch_Popup = false;
        c.press();
        EXPECT_EQ(events.Names(),
                  (std::vector<std::string>{"s_video_click", "s_video_notready", "s_prop_ad"}));
        EXPECT_EQ(noVideo, 1);
        const AnalyticsParams& click = events.events[0].second;
        EXPECT_EQ(Integer(click, "stage"), game->CurrentIndex);
        EXPECT_EQ(Text(click, "position"), "fix");
        EXPECT_EQ(Text(click, "type"), c.videoType);
        const AnalyticsParams& ad = events.events[2].second;
        EXPECT_EQ(Text(ad, "type"), c.letter);
        // The status is sent as text, so a failed offer reads "False" and not a bool; Text() would
        // show a bool as "<missing>".
        EXPECT_EQ(Text(ad, "status"), "False");
        EXPECT_FALSE(game->IsUsePainBucket || game->IsUseBoom);
    }
    EXPECT_EQ(currency().PaintbucketCount + currency().MagnifierCount + currency().BoomCount, 0);
    // A moving offer for a tool that does not exist is refused before anything is reported.
    events.events.clear();
    noVideo = 0;
    // The tool indices run from 0 to 2, so 3 and -1 lie just outside either end.
    game->DynamicProp(3);
    game->DynamicProp(-1);
    EXPECT_TRUE(events.events.empty());
    EXPECT_EQ(noVideo, 0);
    GameRespons::PopNoad_gamePanel.RemoveOwner(this);
}

TEST_F(ToolsTest, ReFlashTellsTheWindowEachCountAndNoneForANegativeSave) {
    Open(kSmall);
    currency().PaintbucketCount = 4;
    // The window must be told "0" here, not "-3".
    currency().MagnifierCount = -3;
    currency().BoomCount = 0;
    std::map<int, std::string> shown;
    GameRespons::UsePaintbucket.Add([&](int tool, const std::string& text) { shown[tool] = text; }, this);
    for (int tool : {0, 1, 2})
        game->ReFlash(tool);
    GameRespons::UsePaintbucket.RemoveOwner(this);
    EXPECT_EQ(shown, (std::map<int, std::string>{{0, "4"}, {1, "0"}, {2, "0"}}));
}

TEST_F(ToolsTest, TheGuideOfTheBucketEndsWithClosePaintAniProp) {
    Open(kSmall);
    // With PropGuide false the first press belongs to the guide and returns false.
    // ClosePaintAni_Prop ends that state, so the same call then returns true.
    game->GetuserDate().PropGuide = false;
    EXPECT_FALSE(game->UsePaintbucket());
    game->ClosePaintAni_Prop();
    EXPECT_TRUE(game->UsePaintbucket());
}

// ---------------------------------------------------------------------------------------------
// Videos

TEST_F(ToolsTest, AWatchedVideoGrantsTheToolOfItsOfferAndAClosedOneNothing) {
    Open(kSmall);
    // In place of the run's plain back-end, which never has a video.
    if (SDKManager* plain = SDKManager::InstanceNotAutoCreate())
        run().scene().DestroyImmediate(plain->node());
    // Created after the plain one has been destroyed, so that Instance() finds this back-end; the
    // check below confirms it before any case relies on it.
    auto* videos = run().scene().CreateNode("videos")->AddComponent<ReadyVideos>();
    ASSERT_EQ(SDKManager::Instance(), videos);
    // A reference into the loaded table, so the game reads the values set here. The six grants all
    // differ, which makes a grant taken from the wrong field show up as a wrong count.
    table::gamePropsDefine& tuning = *ExcelDataMgr::Instance()->GetgameProps();
    tuning.ad_fixed_bucket = 2;
    tuning.ad_fixed_magnifier = 3;
    tuning.ad_fixed_boom = 4;
    tuning.ad_probability_bucket = 5;
    tuning.ad_probability_magnifier = 6;
    tuning.ad_probability_boom = 7;
    tuning.Interstitial_CD = 45;
    currency().first_Watch_Popup = false;
    // Indexed by tool number: 0 is the bucket, 1 the magnifier, 2 the bomb. The animations below
    // follow the same order.
    int32_t* counts[] = {&currency().PaintbucketCount, &currency().MagnifierCount, &currency().BoomCount};
    HubSlot<>* animations[] = {&GameRespons::ShowPro_ani_bucket, &GameRespons::ShowPro_ani_magnifier,
                               &GameRespons::ShowPro_ani_boom};
    struct Case {
        int tool;
        bool moving;
        int32_t before;
        const char* placement;
        const char* videoType;
        const char* letter;
        int32_t after; // when watched
    };
    // The result is the count before, raised to zero if negative, plus the grant: a moving bucket
    // offer gives 2 + 5 = 7, a moving bomb offer 1 + 7 = 8, and a save of -9 gives 0 + 7 = 7. The
    // fixed offers start at zero or below, because with tools in stock the button would use one
    // instead.
    const Case cases[] = {
        {0, false, 0, "Item_PaintBucket_AD", "porp1", "b", 2},
        {1, false, 0, "Item_hint_AD", "porp2", "m", 3},
        {2, false, 0, "Item_bomb_AD", "porp3", "g", 4},
        {0, true, 2, "Item_PaintBucket_4_AD", "porp1", "b", 7},
        {1, true, 0, "Item_hint_10_AD", "porp2", "m", 6},
        {2, true, 1, "Item_bomb_6_AD", "porp3", "g", 8},
        // A damaged save below zero: the grant starts from none.
        {0, false, -4, "Item_PaintBucket_AD", "porp1", "b", 2},
        {2, true, -9, "Item_bomb_6_AD", "porp3", "g", 7},
    };
    for (const Case& c : cases)
        for (const bool watched : {false, true}) {
            SCOPED_TRACE(::testing::Message()
                         << c.placement << " from " << c.before << (watched ? " watched" : " closed"));
            *counts[c.tool] = c.before;
            events.events.clear();
            videos->placements.clear();
            // Reset in each round, so the 45 found after a watched video can only come from that
            // grant.
            game->InsertCdforvideo = 0;
            if (c.moving)
                game->DynamicProp(c.tool);
            else if (c.tool == 0)
                game->UsePaintbucket();
            else if (c.tool == 1)
                game->GetAllNumber_Magnifier();
            else
                game->UseBoom();
            EXPECT_EQ(videos->placements, std::vector<std::string>{c.placement});
            EXPECT_EQ(events.Names(),
                      (std::vector<std::string>{"s_video_click", "s_video_show", "s_prop_ad"}));
            for (const auto& [name, params] : events.events) {
                EXPECT_EQ(Text(params, "position"), c.moving ? "moving" : "fix") << name;
                EXPECT_EQ(Text(params, "type"), name == "s_prop_ad" ? c.letter : c.videoType) << name;
                // s_prop_ad carries a status for each offer. The video events carry one only for
                // the moving bomb offer, and the others must leave the key out.
                const bool status = name == "s_prop_ad" || (c.moving && c.tool == 2);
                EXPECT_EQ(Text(params, "status"), status ? "True" : "<missing>") << name;
            }
            std::string shown;
            int animated = 0;
            // Connected after the button press, so only what the video's outcome causes is caught.
            GameRespons::UsePaintbucket.Add([&](int, const std::string& text) { shown = text; }, this);
            animations[c.tool]->Add([&] { ++animated; }, this);
            events.events.clear();
            // The checks follow without running a frame, so the grant must take effect within this
            // call.
            videos->DeliverVideoResult(watched);
            GameRespons::UsePaintbucket.RemoveOwner(this);
            animations[c.tool]->RemoveOwner(this);
            if (!watched) {
                // A closed video leaves even a negative count as it was; only a grant lifts it to
                // zero first.
                EXPECT_EQ(*counts[c.tool], c.before);
                EXPECT_TRUE(events.events.empty());
                EXPECT_EQ(animated, 0);
                continue;
            }
            EXPECT_EQ(*counts[c.tool], c.after);
            EXPECT_EQ(shown, std::to_string(c.after));
            EXPECT_EQ(animated, 1);
            EXPECT_EQ(game->InsertCdforvideo, 45);
            ASSERT_EQ(events.Names(), std::vector<std::string>{"s_video_reward"});
            EXPECT_EQ(Text(events.events[0].second, "type"), c.videoType);
            EXPECT_EQ(Text(events.events[0].second, "status"),
                      c.moving && c.tool == 2 ? "True" : "<missing>");
        }
    // The last grant was stored at once.
    currency().BoomCount = 0;
    // Reloads the stored values over the zero just set in memory. The 7 that returns is the result
    // of the last watched case, which started from -9, so the grant must have been saved without a
    // further step.
    game->dateManager->GetCurrencyDate();
    EXPECT_EQ(currency().BoomCount, 7);
}

} // namespace
