// GameManager: the colouring-game controller, one component for the whole run.
//
// It loads and presents one model at a time, turns taps into painted cubes, finishes the model,
// runs the tools and the paint-step budget and saves progress. It never holds a window: it raises
// GameRespons slots and the windows, the camera and the voxel manager listen. This file holds the
// states, the fields every job shares and the accessors; each job's operations live beside it.
// Fields the scene provides (DIS, templates, effects, the camera rig) are plain members that the
// scene setup fills in.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "camera/CameraGame.h"
#include "common/ComponentSingleton.h"
#include "engine/core/Clock.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/routine/Routine.h"
#include "game/CellGrid.h"
#include "game/CellStates.h"
#include "game/SceneBox.h"
#include "hub/ColorSummary.h"
#include "hub/GameStates.h"
#include "scenery/SceneryGame.h"
#include "services/GatewayGame.h"
#include "services/SDKDate.h"
#include "voxel/VoxelInfo.h"

class DateManager;
class MapList;
class CameraMove;
class SquareColumn;
class CameraMove_CreateScenery;
class ScreenShot;
class EventSender;
struct SdkDate_tag;
struct Currency;
struct UserDate;
struct TimeforGame;
struct Guide;
struct CreatModel;

class GameManager : public ComponentSingleton<GameManager>,
                    public CameraGame,
                    public SceneryGame,
                    public GatewayGame {
public:
    // states
    CurentState curentState = CurentState::NUll;
    GameScene curentGameScene = GameScene::MainUIScene;

    // A/B variant
    bool ABtest = true;
    bool ABStep = true;
    std::string Mapinfo;
    SdkDate_tag* sDKDate = nullptr;

    // services (the scene provides the camera rig, the map list, the scenery and the sender)
    DateManager* dateManager = nullptr;
    MapList* mapList = nullptr;
    CameraMove* cameraMove = nullptr;
    SquareColumn* squareColumn = nullptr;
    CameraMove_CreateScenery* createScenery = nullptr;
    ScreenShot* screenShot = nullptr;
    EventSender* Event_sDK = nullptr;
    engine::MaterialPropertyBlock propertyBlock;

    // settings mirror
    bool BGM = true;
    bool Sound = true;

    // timing (seconds)
    engine::WallTime dateTime{};
    int insertAD = 61;
    int timeforInsertAD = 60;
    float InsertCdforvideo = 0;
    float forSeconds = 1.0f;
    float wait = 0.05f;

    // model and cubes
    // The data manager's level map, shared. Its cells are emptied once the boxes are made from
    // them, keeping its levels; levelSizes keeps how many cells each level had.
    LevelMap* infos = nullptr;
    std::map<std::string, int> levelSizes;
    std::vector<SceneBox*> SceneBoxs;
    std::map<int, std::vector<SceneBox*>> SceneBoxsDir;
    engine::Node* boxs = nullptr;
    engine::Node* boxs_parent = nullptr;
    engine::Node* plan = nullptr;
    int Index_Hight = 1;
    int BoxHight = 1;
    int CurrentScene = 0;
    int CurrentCount = 0;
    int FlashSpeed = 5;
    int ReSpeed = 5;
    ColorSummary colors_Scene;
    int colorTotall = 0;
    int colorColoringnull = 0;
    bool FlashSceneing = false;
    bool isComplet = false;
    float pro = 0;
    std::string CurrentName;
    int CurrentIndex = 0;
    bool Loading = true;

    // painting
    std::string CurrentNumber = "0";
    engine::Color32 color{255, 196, 64, 255}; // highlight of the selected number's cells
    engine::Color32 NullColor;
    engine::Color32 color_text{77, 77, 77, 255};
    engine::Color color_for;
    SceneBox* sceneBox = nullptr;
    bool isShotColor = false;
    bool ISblank = false;
    int Colordistance = 2;
    float DIS = 12; // pixels between interpolated paint samples of a drag
    float SoBolck = 0.01f;
    engine::Vec3 dis;
    engine::Vec3 point2;
    engine::Vec3 dis2;
    std::vector<int32_t> ids;

    // completion and saving
    int colorend = 0;
    int totallcolor = 0;
    int RePlayStage = -1;
    float dateTimeGaming = 0;
    float Startime = 0;
    std::map<std::string, double> usetime;
    std::string UIStage = "Gallery";
    std::string Finish_Amin = "box/Finish_Amin"; // the completion animation template
    engine::Node* InsFinish_Amin = nullptr;
    engine::Node* Threed = nullptr;
    engine::Node* Tow = nullptr;
    float z = 0;
    engine::Node* effect_gameover = nullptr;
    std::string effect_gameover_template = "UIPrefabs/effect_gameover"; // made on first use

    // tools
    bool UsePaintbucketing = true;
    bool IsUsePainBucket = false;
    bool IsUseBoom = false;
    bool UseBooming = false;
    bool boom_effect = false;
    std::string num;
    std::vector<SceneBox*> AllNumber;
    std::vector<SceneBox*> AllNumber_Magnifier;
    std::vector<SceneBox*> adjs;

    // paint steps
    int stepnum = 3000;
    int sec = 0;
    float seconds = 1.0f;

    // scenery
    std::string CurrentModel;             // the open scenery's name
    std::vector<std::string> SceneModels; // its models, in the scenery's order
    std::string pos;     // "0" opened from the menu, "1" back after colouring one of its models
    float creattime = 0; // game seconds when the scenery was entered

    // Accessors for the windows and other parts; the records belong to DateManager.
    Currency& GetUserDate();
    UserDate& GetuserDate();
    TimeforGame& GetimeforGame();
    Guide& GetGuide();
    CreatModel& GetCreateModel();
    std::vector<std::string>& GetUsesingName();
    bool IsGuid();
    bool GetProp();
    bool IsComplet() const { return isComplet; }
    void SaveGuide();

    // Opening a model and its boxes.
    void InitDate();
    void InitMap(const std::string& name);
    engine::Routine Load(std::string name);
    void BuildModel(float progress);
    engine::Routine RefreshScene(int level);
    void ReColorUI();
    void InitPRO(float progress);
    float GetPro() const;
    engine::TexturePtr GetSprite(const std::string& name) const;
    engine::TexturePtr GetSprite_Scene(const std::string& name) const;

    // Painting by number.
    bool ShotColor(engine::Vec3 point);
    // What a ray meets first among the shown, pickable cells and the scene's colliders.
    struct Pick {
        SceneBox* cell = nullptr; // a cell: nothing else stands in front of it
        bool other = false;       // a collider of the scene, nearer than any cell
        std::string otherTag;     // that collider's node's tag
        float distance = 0;       // along the ray's unit direction
        // What a tap along the ray addresses: a cell, or a collider that stands for one.
        bool OnBox() const { return cell || (other && otherTag == "box"); }
    };
    Pick PickAlong(const engine::Ray& ray);
    // Where a cell is in the world now (the camera pans its model).
    engine::Vec3 CellPosition(const SceneBox& box) const;
    bool IsTouchedUI() const;
    void ShowCurrentColorforSelect();
    void RecordPoint(int32_t id);

    // Level progression, finishing a model and progress saves (GameManagerProgress.cpp,
    // GameManagerFinish.cpp). `action` of a finish takes the model's scenery name.
    using FinishAction = std::function<void(const std::string&)>;
    // A complete level: RecordLevel, then ShowFinish for a finished model or NextLevel.
    void NextScene();
    // Files the level's painting order and moves past it; a finished model is counted and stored
    // at once (true), before its replay.
    bool RecordLevel();
    void ShowFinish();
    void NextLevel();
    void GameWin();
    void GameOver(FinishAction action);
    engine::Routine FlashNext(FinishAction action);
    void PlayAnmaitonfor2D();
    void InvokeforCanRota();
    void Replay();
    void ReturnMenu(int state);
    engine::Routine Return_Async(int state);
    bool SaveMapInfo();
    double GetUsetime();
    void Getusetime();
    void Saveusetime();
    void GetSceneProgress(const std::string& sceneName, int& current, int& total);
    void PlayInsert();
    // The order a level's replay recolours its boxes in: the saved painting order when it names
    // every box of the level once, else the boxes by depth (`fallback` tells which).
    static std::vector<SceneBox*> ReplayOrder(const std::vector<SceneBox*>& level,
                                              const std::vector<int32_t>& order, bool* fallback = nullptr);
    // The scenery a model belongs to ("" for none).
    static std::string SceneryOf(const std::string& model);
    bool IsReplaying() const { return RePlayStage == 0; }

    // Tools: paint bucket (0), magnifier (1) and bomb (2).
    bool IsUseprop() const { return UsePaintbucketing && !boom_effect; }
    bool UsePaintbucket();
    void UseBoom();
    void GetAllNumber_Magnifier();
    void DynamicProp(int status);
    void GetAllNumber(const std::string& number);
    engine::Routine FlashSceneNUM();
    void Boom(engine::Vec3 point);
    engine::Routine _Boom(engine::Vec3 point);
    void Calculation();
    void CameraMove_Magnifier();
    bool InView(engine::Vec3 at) const;
    void CancelBucket() { IsUsePainBucket = false; }
    void CancelBoom() { IsUseBoom = UseBooming = false; }
    void ClosePaintAni_Prop();
    void ReFlash(int status);

    // Why the last model load gave up (a model file or level data that does not read); empty when
    // the model opened. The load hides the loading window and stays out of the colouring scene.
    const std::string& LoadError() const { return loadError_; }
    // From InitMap until the model is shown or given up (its level data parses meanwhile).
    bool IsLoadingModel() const { return loadingModel_; }
    // The boxes of the open model, level by level, each level bottom row first.
    const std::vector<SceneBox>& AllBoxes() const { return boxStore_; }
    // Tears the open model's boxes down (the return to the menu).
    void ClearModel();

    // Sceneries (GameManagerScene.cpp): opening one over the next frames, its terrain, placing a
    // finished model and saving the scenery's record.
    static constexpr float kSceneOpenWait = 0.3f;
    void InitScene(const std::string& name, const std::string& pos);
    engine::Routine InitScene_(std::string name, std::string pos);
    void GetTerrain(const std::string& name);
    void GetModel(const std::string& name);
    void SaveScene();
    // The models of a scenery's configuration row, split at its commas, in order (none for an unknown
    // scenery); a name met twice is logged and kept twice.
    static std::vector<std::string> SceneryModels(const std::string& scenery);

    // Start-up and lifecycle (GameManagerStart.cpp).
    engine::Routine OnInit_SDK_Date();
    engine::Routine WaitForVideo();
    void CloseGuilde(int i);
    void SenEvent_Return();
    // True once the start routine has shown the menu or begun the resumed (or asked-for) model.
    bool StartupOver() const { return startupOver_; }
    // Opens `name` when the start-up ends, in place of the resume or the menu; at once when it has
    // ended. A scripted or command-line play starts this way.
    void OpenAfterStart(const std::string& name);
    // The model's record writes of SaveMapInfo without its analytics event; false when nothing
    // was stored (no model, or a finished one).
    bool StoreMapInfo();
    // Seconds of play between two progress saves while cells are being painted.
    static constexpr float kKeepProgressSeconds = 10;

    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

protected:
    void OnInit() override;
    void OnDestroy() override;

private:
    void SendEvent(const std::string& name);
    void PressPaint(engine::Vec3 point);
    bool ShotRetries(engine::Vec3 point);
    void DragPaint(engine::Vec3 point);
    void FailLoad(const std::string& why);

    // Every cell of the model, built once at its opening and never moved (the lists point in),
    // and the grid a tap's ray walks to find one.
    std::vector<SceneBox> boxStore_;
    CellGrid cellGrid_;
    engine::RoutineHandle loadRoutine_;
    engine::RoutineHandle layoutRoutine_;
    std::string loadError_;
    bool loadingModel_ = false;

    // Start-up (GameManagerStart.cpp).
    engine::Routine KeepProgress();
    void ChooseVariant(const std::string& variant);
    void EndStartup();
    // Shows the menu when the model being resumed did not open; false when none was.
    bool ResumeFailed();
    void CountColoursLeft();
    void NotePainted(const std::string& number);
    // The 3D model is first seen at the finish: once a single colour is left on the last level,
    // its meshes are made on a worker, so that the open model does not hold them meanwhile.
    void PrepareModelNearFinish();
    // Gives the allocator's freed pages back to the system after the open's temporaries are gone.
    static void ReturnFreedMemory();
    SDKDate sdkDate_;
    CellStates cellStates_;  // writes the level's cells into the stored progress
    std::string askedModel_; // opened when the start-up ends
    bool startupOver_ = false;
    bool resuming_ = false; // the start-up's resumed model is loading
    // Painted cells since the progress was last stored, what is left of each number of the
    // presented level, and whether a number has just been finished.
    int paintedSinceStore_ = 0;
    std::unordered_map<std::string, int> coloursLeft_;
    bool colourFinished_ = false;
    float lastStore_ = 0;

    // Tools (GameManagerTools.cpp); `moving` picks the moving offer over the tool button.
    void UseTool(int tool);
    void OfferVideo(int tool, bool moving);
    void GrantTool(int tool, bool moving);
    engine::RoutineHandle fillRoutine_;
    engine::RoutineHandle boomRoutine_;

    engine::RoutineHandle sceneRoutine_;

    // Finishing (GameManagerFinish.cpp).
    void AddFinishHandlers();
    void PlayCelebration();
    engine::Node* Celebration();
    void StepsAside(bool aside);
    bool stepsAside_ = false; // the replay hid the step window
    engine::RoutineHandle flashRoutine_;
    engine::RoutineHandle returnRoutine_;
    engine::RoutineHandle rotaRoutine_;
    // Bumped by every return: a settlement still waiting for an earlier finish stays away.
    uint64_t finishToken_ = 0;

    // Paint steps (GameManagerSteps.cpp): the budget a plain paint spends and its refill.
public:
    static constexpr int kStepCeiling = 99999; // no grant or refill goes past it
    void InitStep();
    void InitTime();
    void InitTimeUI();
    void StartToStepTime();
    engine::Routine TimetoStep();
    void ShowADforStep(int count);
    void WatchStepAD(std::function<void()> complet);
    void UpdateToUI(int time);
    void GetStepTime();
    void GetStepNumber();
    // The cap a refill fills to: the tuning cap with the earned capacity, within 0..kStepCeiling.
    int StepCap() const;
    // The step record of a pause or quit: the time and count now, stored.
    void SaveSteps();
    // StepTime's text ("2026-12-25T12:54:11Z", UTC) and its reading; a text without the "Z" is
    // read as local time. False for a text that is not a time.
    static std::string FormatStepTime(engine::WallTime t);
    static bool ParseStepTime(const std::string& text, engine::WallTime* out);

private:
    void SendStepVideoEvent(const char* name);
    engine::RoutineHandle stepRoutine_;
    uint64_t stepADHandler_ = 0;

    // What the camera, the scenery builder and the services read and ask of the controller
    // (GameManagerViews.cpp).
public:
    engine::Node* PanNode() const override { return boxs; }
    engine::Node* AnchorNode() const override { return boxs_parent; }
    void ForEachCell(const std::function<void(engine::Vec3)>& visit) const override;
    bool CellAlong(const engine::Ray& ray) override;
    GameScene OpenScene() const override { return curentGameScene; }
    bool GuideOver() override { return IsGuid(); }
    bool Flashed() const override { return FlashSceneing; }
    bool Painting() const override { return ISblank; }
    bool ToolsIdle() const override { return IsUseprop(); }
    bool TouchedUI() const override { return IsTouchedUI(); }
    void RefreshNumbers() override { ShowCurrentColorforSelect(); }
    void SetSpeeds(int replay, int flash) override;
    CameraMove* ZoomCamera() const override { return cameraMove; }
    void SetZoomCamera(CameraMove* camera) override { cameraMove = camera; }
    int StageIndex() const override { return CurrentIndex; }
    EventSender* Analytics() const override { return Event_sDK; }
    int Placements() override;
    SquareColumn* Column() const override { return squareColumn; }
    bool AskRating() override;
    void SetABStep(bool on) override { ABStep = on; }
};
