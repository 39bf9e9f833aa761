// Panle_Game: the window on screen while a model is coloured — the colour bar along the bottom
// (one button per colour of the presented level, with its number and fill), the overall progress,
// the back, reset-view and replay buttons, the three tool buttons with their counts and offer
// popups, the moving offer that floats in now and then, and the paint-bucket guide.
//
// It hears everything from the hub and acts through GameManager; it never decides what is
// painted. The bar has 20 buttons indexed by colour number, so it serves numbers 0 to 19; any
// other number is left off the bar and logged once.
//
// Desktop additions: the digit keys 1-9 and 0 press the bar's buttons in slot order (slots 1 to
// 10), the wheel over the bar scrolls it, and the button under the pointer lights up.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "game/ColorBlock.h"
#include "hub/ColorSummary.h"
#include "hub/HubSlot.h"
#include "ui/BaseWindow.h"
#include "ui/UIResourceDefine.h"
#include "ui/UIWindowProperty.h"

namespace engine::ui {
class Animator;
class Button;
class Canvas;
class GridLayoutGroup;
class Image;
class RectTransform;
class Text;
} // namespace engine::ui
struct ViewRect;

class Panle_Game : public BaseWindow {
public:
    static constexpr UIResPathAttribute UIResPath{"UIPrefabs/Common/Panle_Game"};
    static constexpr UIWindowProperty UIProperty{UIWindowType::Normal, UIWindowBgMaskMode::None};
    static constexpr std::string_view UINodePaths[] = {
        "Scroll View/Viewport/Content",
        "Scroll View",
        "Process",
        "Process/Image",
        "Process/Text",
        "Btn_Remove",
        "Btn_RePlay",
        "Btn_Return",
        "Btn_Paintbucket",
        "Btn_Paintbucket/Text",
        "Btn_Paintbucket/choiceed",
        "Btn_Paintbucket/hand",
        "Btn_Boom",
        "Btn_Boom/Text (1)",
        "Btn_Boom/choiceed",
        "Btn_Magnifier",
        "Btn_Magnifier/ani",
        "Btn_Magnifier/ani/fly",
        "Btn_Magnifier/Text (1)",
        "Mask",
        "Guide_Animation_Panle",
        "Guide_Animation_Panle/Btn_Guide_ok",
        "Popup_bucket",
        "Popup_light",
        "Popup_boom",
        "Popup_bucket/content_ima/Text",
        "Popup_light/content_ima/Text",
        "Popup_boom/content_ima/Text",
        "Popup_bucket/trigger",
        "Popup_light/trigger",
        "Popup_boom/trigger",
        "Popup_bucket/trigger/gou",
        "Popup_light/trigger/gou",
        "Popup_boom/trigger/gou",
        "Popup_bucket/Watch_bucket",
        "Popup_light/Watch_light",
        "Popup_boom/Watch_boom",
        "Popup_noad",
        "Popup_noad/noad_close",
        "Popup_noad/noad_ok",
        "tip",
        "tip_boom",
        "Paintbucket_ani",
        "Light_ani",
        "Boom_ani",
        "Paintbucket_ani/animation/line",
        "Light_ani/animation/line",
        "Boom_ani/animation/line",
        "Paintbucket_ani/animation/Bucket/Text",
        "Light_ani/animation/bucket/Mang/Text",
        "Boom_ani/animation/bucket/Mang/Text",
        "FullSceEffect/Image",
        "Scroll View/MoreLeft",
        "Scroll View/MoreRight",
        "Process/Pill",
    };
    static constexpr std::string_view kColorButton = "UIPrefabs/ColorBtton";
    static constexpr int kBlocks = 20;
    static constexpr float kIdleSeconds = 20;

    // ---- nodes ----
    engine::Node* ColorButtons = nullptr;
    engine::ui::RectTransform* rect = nullptr;
    engine::ui::GridLayoutGroup* grid = nullptr;
    engine::Node* colorparent = nullptr;
    engine::Node* prorect = nullptr;
    engine::ui::Image* pro_vuale = nullptr;
    engine::ui::Text* text_pro = nullptr;
    engine::Node* Btn_Remove = nullptr;
    engine::Node* Btn_Replay = nullptr;
    engine::Node* Btn_Paintbucket = nullptr;
    engine::ui::Text* text_PaintBucket = nullptr;
    engine::Node* paint_choiceed = nullptr;
    engine::ui::Animator* bukct_btn_ani = nullptr;
    engine::Node* hand = nullptr;
    engine::Node* Btn_Boom = nullptr;
    engine::ui::Image* Btn_Boom_ima = nullptr;
    engine::ui::Text* text_boom = nullptr;
    engine::Node* boom_choiceed = nullptr;
    engine::ui::Animator* boom_btn_ani = nullptr;
    engine::Node* Btn_Magnifier = nullptr;
    engine::ui::Animator* Btn_ma_ani = nullptr;
    engine::ui::Text* text_Magnifier = nullptr;
    engine::Node* Mask = nullptr;
    engine::Node* Guide_Animation_Panle = nullptr;
    engine::Node* Popup_bucket = nullptr;
    engine::Node* Popup_light = nullptr;
    engine::Node* Popup_boom = nullptr;
    engine::Node* triggerforPopu_bucket = nullptr;
    engine::Node* triggerforPopu_light = nullptr;
    engine::Node* triggerforPopu_boom = nullptr;
    engine::Node* Popup_noad = nullptr;
    engine::Node* tip = nullptr;
    engine::Node* tip_boom = nullptr;
    engine::Node* Bucket_Ani_bucket = nullptr;
    engine::Node* Bucket_Ani_magnifier = nullptr;
    engine::Node* Bucket_Ani_boom = nullptr;
    engine::ui::Animator* animator1 = nullptr;
    engine::ui::Animator* animator2 = nullptr;
    engine::ui::Animator* animator3 = nullptr;
    engine::ui::Button* Bucket_Ani_bucket_btn = nullptr;
    engine::ui::Button* Bucket_Ani_magnifier_btn = nullptr;
    engine::ui::Button* Bucket_Ani_boom_btn = nullptr;
    engine::ui::Image* line1 = nullptr;
    engine::ui::Image* line2 = nullptr;
    engine::ui::Image* line3 = nullptr;
    engine::Node* effect = nullptr;
    // The fades at the colour bar's ends that show more swatches lie beyond them.
    engine::Node* moreLeft = nullptr;
    engine::Node* moreRight = nullptr;

    // ---- state ----
    std::vector<std::unique_ptr<ColorBlock>> colorBlocks; // index = colour number
    // the presented level's colours with their shared [number, count, painted], by number
    std::vector<std::pair<engine::Color32, ColorCounts>> colors;
    engine::Node* go_tocolor = nullptr;
    engine::Node* go = nullptr;
    int k = -1;
    int countHie = 1;
    float pro = 0;
    bool isbofang = false;
    int State = -1;
    engine::ui::Image* line = nullptr;
    engine::ui::Button* button_ani = nullptr;
    engine::Vec2 offect{1100, 0};
    float H = 0, S = 0, V = 0;
    float time = 0;
    float wait = 0;

    // ---- operations (the hub's handlers and the buttons' actions) ----
    void SetClick(int level);
    void ReMoveColor(const ColorSummary& blocks);
    void MoveBlock(int number, bool levelComplete, bool bomb);
    void ColouringOver();
    void ShowAllPro(float p);
    void InitPro();
    void UsePaintbucket(int tool, const std::string& count);
    void ShowpPropguide();
    void ShowNoad();
    void ShowPro_ani_bucket();
    void ShowPro_ani_boom();
    void ShowPro_ani_magnifier();
    void ChoiceBlcok(engine::Node* node);
    // Selects a colour button as its tap does (the number, the recolour, the frame).
    void SelectColor(engine::Node* button);
    void CancelBucket();
    void CancelBoom();
    void CloseProp();
    void ShowGuide();
    void CloseGuide();
    void SetAni_Paintbucket();
    void TakeOffer();

    // ---- for the desktop, scripts and tests ----
    // The colour numbers of the shown colour buttons in slot order, and the framed one (-1: none).
    std::vector<int> BarNumbers() const;
    int SelectedNumber() const;
    // The shown colour button in a slot (0-based), or nullptr.
    engine::Node* ButtonInSlot(size_t slot) const;
    // Presses a bar button as a tap would (through OnClickCollider, with its conditions).
    void PressColor(engine::Node* button);
    // An automatic selection (after the layout, after a finished colour) is still to come.
    bool SelectionPending() const { return pendingSelections_ > 0; }
    // The routines run (the offer, the idle hint).
    bool OfferRunning() const;
    bool IdleRunning() const;
    // The text shown as "percent" for a progress (⌊p × 1000⌋ / 10 in shortest form, then "%").
    static std::string PercentText(float p);
    // The value (HSV) of a colour, 0..1.
    static float ValueOf(engine::Color32 c);
    // The shown controls around the picture (top row, progress bar, tools, colour bar), each by
    // its node name with its box in window pixels, as of the last layout.
    std::vector<std::pair<std::string, ViewRect>> ControlBoxes() const;

protected:
    void OnInit() override;
    void OnBeforeShow(UIWindowContextData* data) override;
    void OnAfterShow(UIWindowContextData* data) override;
    void OnHide(UIWindowContextData* data) override;
    void OnClickCollider(engine::Node* button) override;
    bool OnAndroidBackDown() override;
    void OnUpdate() override;
    void OnDestroyWindow() override;

private:
    engine::Routine Paintbucket_in_IE();
    engine::Routine RunOffer(float threshold);
    engine::Routine ShotColor();
    void InitColorBtn();
    void AddHandlers();
    void RemoveHandlers();
    void ToolButton(int tool);
    bool ViewSteady() const;
    void GoBack();
    void ShowPopup(engine::Node* popup);
    void HidePopup(engine::Node* popup, engine::Node* trigger);
    void HideOffers();
    void StopRoutines();
    void SelectLater(float seconds, bool fromSetClick);
    void ResetTrigger(engine::Node* trigger);
    void DesktopInput();
    bool BarUncovered() const;
    // Tells the camera which part of the screen the controls leave to the picture.
    void ReportFreeArea();
    void UpdateScrollHints();
    void PlayButtonSound();
    void SendEvent(const std::string& name);
    void LiftOverlay(engine::Node* overlay);
    void SetBadge(engine::ui::Text* text, const std::string& count);
    ColorBlock* BlockOf(const engine::Node* button) const;
    void LogOutOfRange(int number);

    engine::RoutineHandle offerRoutine_;
    engine::RoutineHandle idleRoutine_;
    bool offerRunning_ = false;
    bool idleRunning_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true); // seen by delayed selections
    std::set<int> reportedNumbers_;
    engine::ui::Canvas* liftedCanvas_ = nullptr;
    bool addedCanvas_ = false;
    bool addedReceiver_ = false;
    int hovered_ = -1;
    int pendingSelections_ = 0;
};
