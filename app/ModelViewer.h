// ModelViewer: the content author's preview of one model (tessera --view NAME).
//
// Loads the model through the game's own path — the model table "VoxelAsset", the voxel
// controller of the "CoustomVoxel" template, the numbers of its level data "2d_X/" + name — and
// shows its numbered painting face under an orthographic camera: the wheel zooms about the
// pointer, a pinch about the fingers, a drag pans. Cells show their true colours under their
// numbers, so the author sees which colour got which number; G shows the game's grey cells
// instead, P every cell painted (no numbers). Tab or Space switches to the 3D model under a
// perspective camera that a drag orbits and the wheel or a pinch brings closer; Escape quits.
// Both views frame the whole model in the window's width and height alike (a wide model in a
// portrait window included), and frame it again when the window is resized, unless the player
// has zoomed or panned that view.
// A model without level data is numbered by palette colour, after a warning, so a model can be
// previewed before its level data exists. An unknown model is one error line and an empty sky.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class Camera;
class Input;
class Engine;
class Node;
} // namespace engine
class VoxelController;

class ModelViewer : public engine::Component {
public:
    // Sets the scene up for the model; returns the viewer even when the model failed to load.
    static ModelViewer* Open(engine::Engine& run, const std::string& name);

    bool loaded() const { return loaded_; }
    bool showing3D() const { return threeD_; }
    void Show3D(bool shown);
    enum class Look { Numbered, Grey, Painted };
    void SetLook(Look look);
    Look look() const { return look_; }
    engine::Camera* camera() const { return camera_; }
    // Face view: the half height of the view in cells (the orthographic size), kept in limits.
    void ZoomFace(float halfHeight);
    // Face view: the whole face in view.
    void FitFace();
    // Orbit view: the camera's distance at which the whole model shows from any side.
    float FitDistance() const;
    float orbitDistance() const { return distance_; }
    // The centre of the model in world space.
    engine::Vec3 centre() const;

    void Update() override;

private:
    bool Load(const std::string& name);
    void ApplyNumbers(const std::string& name);
    void ApplyLook();
    // Every cell of the painting face, row by row from the bottom: fn(x, y, block).
    template <class Fn>
    void ForEachCell(Fn&& fn) const;
    float ClampFaceSize(float size) const;
    void RefitOnResize();
    void PlaceOrbitCamera();
    void UpdateFace();
    void UpdateOrbit();
    void UpdateNumberAlpha();
    // How much two fingers closed in since the last frame (below 1: they spread); 1 without a pinch.
    float PinchFactor(const engine::Input& input);

    engine::Camera* camera_ = nullptr;
    engine::Node* box_ = nullptr;
    VoxelController* voxel_ = nullptr;
    int sizeX_ = 0, sizeY_ = 0, sizeZ_ = 0;
    bool loaded_ = false;
    bool threeD_ = false;
    Look look_ = Look::Numbered;
    // Face view: the camera's position and half height; orbit view: angles and distance.
    engine::Vec3 facePosition_;
    float faceSize_ = 10;
    float yaw_ = -30, pitch_ = 20, distance_ = 50;
    float lastPinch_ = 0;
    // The player's own framing, which a resize keeps.
    bool faceMoved_ = false;
    bool orbitZoomed_ = false;
    int screenWidth_ = 0, screenHeight_ = 0;
};
