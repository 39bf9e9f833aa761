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
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"

namespace engine {
class Camera;
class Light;
class Node;
class Input;
} // namespace engine
class AssetsCreatScene;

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
    const AssetsCreatScene* assetsScene = nullptr;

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
    void MoveTo_Magnifier(engine::Node* center);
    void SetCamareColor(int panle);
    void CameraZore(int index);
    // Zooms about a screen point; a positive delta zooms in.
    void Enlarge(engine::Vec2 point, float deltaSize);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
};
