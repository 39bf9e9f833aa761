// CameraGame: what the colouring camera needs from the game, and nothing more. The controller
// implements it; the camera finds the run's one through Current() (CurrentOne), so the
// camera folder never includes the controller. Main thread only.
#pragma once

#include <functional>

#include "common/CurrentOne.h"
#include "engine/core/Math.h"
#include "hub/GameStates.h"

namespace engine {
class Node;
}
class CameraMove;
class EventSender;

class CameraGame : public CurrentOne<CameraGame> {
public:
    // The model node a pan moves, and the anchor it hangs from; none before a model opens.
    virtual engine::Node* PanNode() const = 0;
    virtual engine::Node* AnchorNode() const = 0;
    // Calls `visit` with the world position of every cell of the picture.
    virtual void ForEachCell(const std::function<void(engine::Vec3)>& visit) const = 0;
    // The ray meets a cell of the picture first, as a tap along it would.
    virtual bool CellAlong(const engine::Ray& ray) = 0;
    virtual GameScene OpenScene() const = 0;
    // The guide has been seen; the picture's opening flash has run; a drag is painting.
    virtual bool GuideOver() = 0;
    virtual bool Flashed() const = 0;
    virtual bool Painting() const = 0;
    // No tool's move holds the picture (the bucket's overview, the bomb's blast).
    virtual bool ToolsIdle() const = 0;
    // The pointer is over a window.
    virtual bool TouchedUI() const = 0;
    // The numbers' fade follows the zoom.
    virtual void RefreshNumbers() = 0;
    // The model's pace of the completion replay and of the flash, from its camera values.
    virtual void SetSpeeds(int replay, int flash) = 0;
    // The camera the controller reads the zoom through.
    virtual CameraMove* ZoomCamera() const = 0;
    virtual void SetZoomCamera(CameraMove* camera) = 0;
    // The open model's index, and the analytics sender (none: events are logged, not sent).
    virtual int StageIndex() const = 0;
    virtual EventSender* Analytics() const = 0;

protected:
    ~CameraGame() = default;
};
