// CameraMove_CreateScenery: the view of the scenery builder, on the camera rig beside CameraMove.
//
// The rig is the orbit pivot and `camera` (the main camera's node) its child. One finger orbits
// with coasting, a pinch zooms towards the pivot (from 3 units to 25 or the opening's distance,
// whichever is farther), two fingers moving the same way pan the terrain (`boxs`) within
// MinX..MaxX, Miny..Maxy and MinZ..MaxZ, which then settles into its last target; the tilt keeps
// to a band of the opening view and never passes kMaxLookDown; a press picks a node through the colliders,
// and a held drag moves the placed model it belongs to over the ground (the ground itself stays). On the
// desktop the wheel zooms, the left button orbits, the right button (or A with the left, or a trackpad's
// sideways scroll) pans. Not here: a limit on a dragged model leaving the ground. MoveToModeltra flies the
// rig to a model being placed, lets the player watch it drop in, and flies back to the view it left, with
// input off until it is back; a flight still running when the next begins lands at once. It runs only while
// the scenery scene is active: CameraMove raises Update_Creat for it each frame. Main thread only.
#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace engine {
class Camera;
class Input;
class Node;
class Routine;
struct Touch;
} // namespace engine

class CameraMove_CreateScenery : public engine::Component {
public:
    // Settings.
    int speed = 30;           // pinch and wheel zoom gain
    float _RotationSpeed = 5; // orbit: degrees per pixel moved, times frame time
    float MinX = 0, MaxX = 0; // the terrain's world x while panning (set on the rig)
    float Miny = 0, Maxy = 0; // the terrain's world y while panning (set on the rig)
    float MinZ = 0, MaxZ = 0; // the terrain's world z while panning (set on the rig)
    // The opening backs the camera off along its view until the ground's width fits the window
    // (set on the rig): a narrow window would cut a wide terrain's sides off.
    bool fitOpening = false;
    // Zoom limits from the pivot; the far one is at least the opening's, so a zoom can always
    // go back to the whole terrain.
    static constexpr float kMinDistance = 3, kMaxDistance = 25;
    static constexpr float kTiltLow = -15, kTiltHigh = 60;
    // However the opening view stands, the camera never looks down more steeply than this (past
    // straight down it would show the back of the walls).
    static constexpr float kMaxLookDown = 85;
    // A placement: from the rig's arrival to the flight back (the camera closes in, the model
    // drops), and the flight back.
    static constexpr float kWatchSeconds = 1.2f, kReturnSeconds = 0.8f;

    // Scene nodes.
    engine::Node* camera = nullptr; // the scenery camera (the main camera's node)
    engine::Node* boxs = nullptr;   // the terrain node, set when a scenery opens

    // Run-time state.
    engine::Vec3 ax;        // orbit velocity, screen pixels per frame
    engine::Vec3 startPont; // the pointer at the last orbit frame
    float mX = 0;           // tilt since the scenery opened, degrees
    bool Start = false;     // startPont is valid
    engine::Vec3 offect;    // the point under the fingers minus the terrain's position
    engine::Vec3 end;       // the pan target of the terrain
    engine::Vec3 speed_;    // the last pan target, which times the settle
    bool up = false;        // the settle may run
    bool canMove = true;
    bool canRota = true;
    bool Double = false; // a two-finger gesture is in progress
    engine::Vec2 Odl1, Odl2, Now1, Now2;
    engine::Vec2 point; // the fingers' midpoint
    bool Canemove = false;
    bool touchOver = false;
    bool isNotTouch = false;
    bool IsSelect = false;
    engine::Node* SelectGo_Hit = nullptr;
    engine::Vec2 start; // the pointer at the last node-drag frame
    bool isui = false;
    bool CanPlay = false; // a flight runs: input off

    void Onint();
    void Return_Menu_Create(int i);
    void Update_CreatScene();
    // Flies the rig above `end` (keeping its height), then the camera to 4 units before it, and
    // after kWatchSeconds both back to where they were; `start` runs at once, `endfuc` when the
    // rig has arrived. A flight still running is finished first, its `endfuc` included, so that
    // its model lands; the way back is then to the view before the first of them.
    void MoveToModeltra(engine::Vec3 end, std::function<void()> endfuc, std::function<void()> start);
    // Kills the two flight tweens and the way back.
    void Stop();
    // The terrain is going: nothing of it is kept (the terrain, a picked node, a pan or settle
    // under way), so input after it finds no terrain and does nothing.
    void ForgetTerrain();
    // Whether a UI element is under the touch.
    bool IsPointerOverUIObject(const engine::Touch& touch) const;

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Camera* Cam() const;
    engine::Vec3 OffsetAt(engine::Vec2 screen) const;
    void Gesture_(engine::Input& input);
    void MouseControls(engine::Input& input);
    void PanTo(engine::Vec2 screen);
    void Zoom(float amount, bool signedDistance);
    void Settle();
    void CamerarotatebyUser(engine::Input& input);
    void CamerarotatebyUser_();
    // Turns by ax for one frame; a tilt that would leave the band is taken back (returns false).
    bool Turn();
    void ShotRay(engine::Vec2 screen);
    // The node a drag of the hit moves: the model of the terrain's model group that holds it, so
    // that the ground and the terrain's own pieces stay where the layout put them; else none.
    engine::Node* DragTarget(engine::Node* hit) const;
    void Move_Go(engine::Node* go, engine::Vec2 v);
    engine::Routine FlyBack();
    // The camera backed off along its view until the ground's corners fit the window's width.
    void FitOpening();

    engine::TweenRef rigTween_;
    engine::TweenRef cameraTween_;
    engine::RoutineHandle flyBack_;
    engine::Vec3 homeRig_, homeCamera_; // the view a placement flight left (rig, camera local)
    float farthest_ = kMaxDistance;
    bool mousePanning_ = false;
};
