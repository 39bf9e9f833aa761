// GameManager: the colouring-game controller, one component for the whole run.
//
// It loads and presents one model at a time, turns taps into painted cubes, finishes the model,
// runs the tools and the paint-step budget and saves progress. It never holds a window: it raises
// GameRespons slots and the windows, the camera and the voxel manager listen. This file holds the
// states, the fields every job shares and the accessors; each job's operations live beside it.
// Fields the scene provides (DIS, templates, effects, the camera rig) are plain members that the
// scene setup fills in.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "common/ComponentSingleton.h"
#include "engine/core/Clock.h"
#include "engine/render/Material.h"
#include "game/ColorSummary.h"
#include "game/GameStates.h"

class DateManager;
class MapList;
class CameraMove;
class SquareColumn;
class CameraMove_CreateScenery;
class ScreenShot;
class EventSender;
class SceneBox;
struct SdkDate_tag;
struct VoxelInfo;
struct Currency;
struct UserDate;
struct TimeforGame;
struct Guide;
struct CreatModel;

class GameManager : public ComponentSingleton<GameManager> {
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
    std::map<std::string, std::vector<VoxelInfo>>* infos = nullptr; // owned by DateManager
    std::vector<SceneBox*> SceneBoxs;
    std::map<int, std::vector<SceneBox*>> SceneBoxsDir;
    std::map<std::string, SceneBox*> boxdir;
    engine::Node* boxs = nullptr;
    engine::Node* boxs_parent = nullptr;
    engine::Node* plan = nullptr;
    int Index_Hight = 1;
    int BoxHight = 1;
    int CurrentScene = 0;
    int CurrentCount = 0;
    float FlashSpeed = 5;
    float ReSpeed = 5;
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
    std::string CurrentNumber;
    engine::Color color;
    engine::Color NullColor;
    engine::Color32 color_text{77, 77, 77, 255};
    engine::Color color_for;
    SceneBox* sceneBox = nullptr;
    bool isShotColor = false;
    bool ISblank = false;
    float Colordistance = 2;
    float DIS = 24; // pixels between interpolated paint samples of a drag
    float SoBolck = 0.01f;
    float dis = 0;
    engine::Vec3 point2;
    float dis2 = 0;
    std::vector<std::string> ids;

    // completion and saving
    int colorend = 0;
    int totallcolor = 0;
    int RePlayStage = -1;
    engine::WallTime dateTimeGaming{};
    engine::WallTime Startime{};
    int usetime = 0;
    std::string UIStage = "Gallery";
    std::string Finish_Amin; // the completion animation template
    engine::Node* InsFinish_Amin = nullptr;
    engine::Node* Threed = nullptr;
    engine::Node* Tow = nullptr;
    float z = 0;
    engine::Node* effect_gameover = nullptr;

    // tools
    bool UsePaintbucketing = true;
    bool IsUsePainBucket = false;
    bool IsUseBoom = false;
    bool UseBooming = false;
    engine::Node* boom_effect = nullptr;
    int num = 0;
    int AllNumber = 0;
    int AllNumber_Magnifier = 0;
    std::vector<SceneBox*> adjs;

    // paint steps
    int stepnum = 3000;
    int sec = 0;
    float seconds = 1.0f;

    // scenery
    engine::Node* CurrentModel = nullptr;
    std::vector<engine::Node*> SceneModels;
    engine::Vec3 pos;
    engine::WallTime creattime{};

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

protected:
    void OnInit() override;
};
