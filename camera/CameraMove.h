// CameraMove: the one camera controller of the run, on the camera rig.
//
// In the colouring game it shows the model through an orthographic camera that the player zooms
// (pinch, tap-to-zoom, wheel) and pans (one finger; the model node moves, not the camera), and
// tells the game how far it is zoomed in (Cameraoptical). A finished model gets a perspective
// view that a drag orbits, with coasting. It also carries out the moves other parts ask for (the
// paint-bucket overview, centring on a cube for the magnifier, the reset view, the background of
// each screen, the fixed camera of a scenery). In the scenery scene its frame step only raises
// Update_Creat. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/routine/Routine.h"
#include "engine/tween/Tween.h"

namespace engine {
class Camera;
class Light;
class Node;
class Input;
struct Touch;
} // namespace engine
class AssetsCreatScene;

// A rectangle of the view as fractions of the viewport, x and y from the bottom-left.
struct ViewRect {
    float x0 = 0, y0 = 0, x1 = 1, y1 = 1;
    bool operator==(const ViewRect&) const = default;
};

// The camera values of one model, from its configuration row.
struct CameraPra {
    float Size = 0;
    float MaxSize = 0;
    float MinSize = 0;
    float ShowZ = 0;
    float ResetSize = 0;
    float ResetX = 0, ResetY = 0, ResetZ = 0;
    int Rate = 0;
    int RfSpeed = 0;
};

class CameraMove : public engine::Component {
public:
    // The camera sits this far in front of the painting face in the colouring view.
    static constexpr float kFaceDistance = -50;
    // Settings.
    float CanPaint = 15;
    bool canPan = true;
    bool canScale = true;
    bool m_isSinleFinger = true;
    float Damper = 0.2f;
    int _RotationSpeed = 1;
    bool isMoveing_Magnifier = true;
    bool isWaitiforendig = true;
    engine::Color fogcolor1;
    engine::Color fogcolor2;
    engine::Color UI_MainColor;
    engine::Color UI_GamingColor;
    engine::Color PlayingColor;

    // Scene nodes (the scene setup fills these in).
    engine::Camera* MainCamera = nullptr;
    engine::Light* light = nullptr;
    engine::MaterialPtr sky;

    // Per-model records, by model name; objs is the current model's.
    std::map<std::string, CameraPra> cameraPra;
    CameraPra objs;

    // Run-time state.
    float size = 0, MaxSize = 0, MinSize = 0;
    int pro = 0;
    bool CanMove = false;
    bool Canplay = false;
    engine::Vec3 ax;
    engine::Vec3 startPont;
    float mX = 0;
    bool isDown = false;
    engine::Vec3 offect;
    engine::Vec3 end;
    engine::Vec2 oldPos1, oldPos2;
    engine::Vec2 poscame;
    bool down = false, firstClick = false, CenterZoomMoving = false;
    std::shared_ptr<const AssetsCreatScene> assetsScene; // none when its resource did not load

    void Initdate();
    float Cameraoptical() const;
    void SetCamera(const std::string& name, float progress);
    void StartRotate();
    void CanPlay();
    void CanRota();
    void Btn_Remove();
    void StopRotation() {}
    void Return_Menu_Create(int);
    void Move_bucket();
    void MoveTo_Magnifier(engine::Vec3 center);
    void SetCamareColor(int panle);
    void CameraZore(int index);
    // Zooms about a screen point; a positive delta zooms in.
    void Enlarge(engine::Vec2 point, float deltaSize);

    // The part of the view that no control covers (the colouring window reports it). The opening
    // view, the reset view and a full zoom-out fit the picture inside it and centre it there; a
    // view still at its fitted framing follows when the area changes (a resize).
    void SetFreeArea(ViewRect area);
    const ViewRect& FreeArea() const { return freeArea_; }
    // The orthographic size at which the picture fills the free area with a margin (the picture's
    // start size when no picture is laid out).
    float FitSize() const;
    // The picture's box on the screen, in window pixels (x, y from the bottom-left); false
    // without a laid-out picture.
    bool FaceScreenBox(ViewRect& pixels) const;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    // The camera, found among the rig's children when the scene left MainCamera unset.
    engine::Camera* Cam();
    // The world offset of a screen point at the screen depth of the panning node from that node.
    engine::Vec3 OffsetAt(engine::Vec2 screen) const;
    void RefreshFade();

    // Frame-step sections (CameraMoveGestures.cpp).
    void TapToZoom(engine::Input& input);
    engine::Routine Move_Zoom_size(engine::Vec2 point);
    void PhoneMove(engine::Input& input);
    void Scaleoriginal();
    void ScaleZoomPhnoe(const engine::Touch& t0, const engine::Touch& t1);
    void CamerarotatebyUser_Ph(engine::Input& input);
    void CamerarotatebyUser_();
    // Turns by ax for one frame; a tilt that would leave [tiltLow, tiltHigh] is taken back.
    // Returns false when the tilt was taken back.
    bool Turn(float tiltLow, float tiltHigh);

    engine::Routine FadeNumbersIn();

    // Fitting (CameraMoveFit.cpp). The picture's box in the world when it is not panned.
    bool FaceBox(engine::Vec2& min, engine::Vec2& max) const;
    // The camera position that centres the picture in the free area at orthographic size s.
    engine::Vec3 FitPosition(float s) const;
    // The opening (and reset) framing: the picture fitted and centred, not panned.
    void Fit();
    // At or past the fitted size, the view glides back to the centred framing.
    void Recentre(float rate);

    engine::RoutineHandle zoomRoutine_;
    engine::RoutineHandle fadeRoutine_;
    engine::TweenRef cameraTween_;
    bool pressOverUi_ = false; // the tap being watched for tap-to-zoom began on a UI element
    ViewRect freeArea_;
    bool fitted_ = false; // the view is at its fitted framing: no zoom, pan or move since
};
