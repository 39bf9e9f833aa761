/*
 * Keeps one list of the hub's slots and runs the bulk operations over it, so emptying the hub and
 * dropping one owner's handlers both reach the same slots.
 */
#include "hub/GameRespons.h"

// A slot added to the header must be added here too, or its handlers would outlast ClearAll and
// RemoveOwner. The pointers are to static members, so they stay valid after the returned vector is
// gone.
std::vector<HubSlotBase*> GameRespons::AllSlots() {
    return {&ReColors,
            &ShotColor,
            &Btb_Remove,
            &ColouringOver,
            &Btn_Return,
            &GameFinish,
            &GameFinish_ForMesh,
            &Camera_pos,
            &SceneFlash,
            &StopRotation,
            &ShowAllPro,
            &InitPro,
            &CloseGuide,
            &PlayBack,
            &Replay,
            &UsePaintbucket,
            &PaintbucketGuide,
            &PopNoad_gamePanel,
            &ShowPro_ani_magnifier,
            &ShowPro_ani_bucket,
            &ShowPro_ani_boom,
            &LoadModle,
            &Game_Start,
            &GetCenterPoint,
            &Animation_ColoringOver,
            &Animation_StarPlay,
            &OnNumberAlpha,
            &Showevaluate,
            &ShowGuid_GotoScene,
            &OpenFailed,
            &UpdatetimeUI,
            &UpdatenumberUI,
            &UpdateLimt,
            &ChanggeUILaout,
            &StepAD,
            &ShowNoStepAD,
            &ShowPopStepAD,
            &Update_Creat,
            &DeleCurrentTrans,
            &ClearSceneModel,
            &Return_Create,
            &Onint_Create_Move,
            &SetPoint,
            &OnBannerClick,
            &SetDirection};
}

void GameRespons::ClearAll() {
    for (HubSlotBase* s : AllSlots())
        s->Clear();
}

// The owner is passed to each slot as an untyped address; unlike ClearAll, this leaves other
// owners' handlers in place.
void GameRespons::RemoveOwner(const void* owner) {
    for (HubSlotBase* s : AllSlots())
        s->RemoveOwner(owner);
}
