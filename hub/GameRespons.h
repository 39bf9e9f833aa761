// GameRespons: the event hub through which the colouring controller talks to the windows, the
// voxel engine, the camera and the scenery builder without holding any of them.
//
// Each slot is a HubSlot typed by its arguments: GameRespons::SceneFlash.Add(fn), .Raise(level),
// .Remove(id). Slots are process-wide; ClearAll() (run at the teardown of a run by whoever
// installs the game) empties every slot so the next run starts with none.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "hub/ColorSummary.h"
#include "hub/HubSlot.h"

namespace engine {
class Node;
}

struct GameRespons {
    // Colour summary of the presented level (an empty summary for a finished model).
    static inline HubSlot<const ColorSummary&> ReColors;
    // colour number, level complete, painted by the bomb
    static inline HubSlot<int, bool, bool> ShotColor;
    static inline HubSlot<> Btb_Remove;
    static inline HubSlot<> ColouringOver;
    // target: 0 = main menu, 1 = the model's scenery
    static inline HubSlot<int> Btn_Return;
    static inline HubSlot<> GameFinish;
    static inline HubSlot<> GameFinish_ForMesh;
    // model name, progress
    static inline HubSlot<const std::string&, float> Camera_pos;
    static inline HubSlot<int> SceneFlash;
    static inline HubSlot<> StopRotation;
    static inline HubSlot<float> ShowAllPro;
    static inline HubSlot<> InitPro;
    // 0 = "close", 1 = "close_gui"
    static inline HubSlot<int> CloseGuide;
    static inline HubSlot<> PlayBack;
    static inline HubSlot<> Replay;
    // tool: 0 = paint bucket, 1 = magnifier, 2 = bomb; owned count as decimal text
    static inline HubSlot<int, const std::string&> UsePaintbucket;
    static inline HubSlot<> PaintbucketGuide;
    static inline HubSlot<> PopNoad_gamePanel;
    static inline HubSlot<> ShowPro_ani_magnifier;
    static inline HubSlot<> ShowPro_ani_bucket;
    static inline HubSlot<> ShowPro_ani_boom;
    // model name, level (256 for a finished model, else 0)
    static inline HubSlot<const std::string&, int> LoadModle;
    static inline HubSlot<> Game_Start;
    // centre position, cube parent node, cube root node
    static inline HubSlot<engine::Vec3, engine::Node*, engine::Node*> GetCenterPoint;
    static inline HubSlot<int> Animation_ColoringOver;
    static inline HubSlot<> Animation_StarPlay;
    static inline HubSlot<float> OnNumberAlpha;
    static inline HubSlot<> Showevaluate;
    static inline HubSlot<> ShowGuid_GotoScene;
    // A model could not be opened: the player is told.
    static inline HubSlot<> OpenFailed;
    // seconds into the current refill period
    static inline HubSlot<int> UpdatetimeUI;
    // paint steps left
    static inline HubSlot<int> UpdatenumberUI;
    // step cap
    static inline HubSlot<int> UpdateLimt;
    static inline HubSlot<> ChanggeUILaout;
    // completion callback of the step video
    static inline HubSlot<std::function<void()>> StepAD;
    static inline HubSlot<> ShowNoStepAD;
    static inline HubSlot<> ShowPopStepAD;
    static inline HubSlot<> Update_Creat;
    static inline HubSlot<> DeleCurrentTrans;
    static inline HubSlot<> ClearSceneModel;
    // 0 or 1, by the button that leaves the builder
    static inline HubSlot<int> Return_Create;
    static inline HubSlot<> Onint_Create_Move;
    static inline HubSlot<int> SetPoint;
    static inline HubSlot<int> OnBannerClick;
    static inline HubSlot<bool> SetDirection;

    // Every slot, for teardown and for tests.
    static std::vector<HubSlotBase*> AllSlots();
    static void ClearAll();
    // Removes every handler of one owner from every slot (a window being destroyed).
    static void RemoveOwner(const void* owner);
};
