// VoxelManager: the voxel engine's face towards the colouring game.
//
// It listens to the hub (GameRespons), loads the model table "VoxelAsset" and the controller's
// template "CoustomVoxel" at Game_Start, loads models by name, decides when the 3D model shows (a
// level of 256 or more means the model is complete) and offers the per-cell painting operations
// in the game's own terms: floating-point box positions, truncated toward zero to painting cells
// (x, y, 0); the depth is always ignored. All drawing work is the controller's. Main thread only.
//
// Until Game_Start has run there is no controller: every event and operation that needs one is an
// error line and does nothing, so that the template's controller is the one adopted. A LoadModle
// that builds nothing leaves its reason in LoadError() for the colouring game to show.
#pragma once

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/ComponentSingleton.h"
#include "voxel/VoxelAssets.h"
#include "voxel/VoxelController.h"

namespace engine {
class Node;
}

class VoxelManager : public ComponentSingleton<VoxelManager> {
public:
    std::optional<VoxelAssets> m_VoxelAssets;
    VoxelPos blockLocatePos;

    void RegisterEvent();

    // Hub handlers.
    void LoadModle(const std::string& name, int level);
    void Game_Start();
    void SceneFlash(int level);
    void GetCenterPoint(engine::Vec3 position, engine::Node* boxParent, engine::Node* box);
    void Btn_Return(int target);
    void GameFinish();
    void Animation_ColoringOver(int level);
    void Replay();
    void Animation_StarPlay();
    void OnNumberAlpha(float alpha);

    void ShowLevel(int level);
    // The finish is near: the 3D model's meshes are made on a worker from now.
    void PrepareModel();

    // Why the last LoadModle built no model: an unknown name, a listed file that is missing, a file
    // that does not read or shows too many faces, or a load before Game_Start. Empty when the last
    // LoadModle built its model (and before any).
    const std::string& LoadError() const;

    // Direct operations for the colouring game and the camera.
    void ChangeNumberAlpha(float alpha);
    engine::Node* GetRuntimeVoxelTrans() const;
    // Writes the numbers of the listed boxes onto the painting face. A box is anything with a
    // `pos` (x, y, z) and a `number` (decimal text), held by value or by pointer.
    template <class BoxList>
    void CaculatePaintedNumber(const BoxList& boxes);
    void ShowBlock(engine::Vec3 position, bool shown);
    void PaintedBlock(engine::Vec3 position);
    void ChangeBlockColor(engine::Vec3 position, engine::Color color);
    void SubmitPaintedChunkColors();
    void SubmitPaintedChunkBlockAlpha();

    // The numbering core: positions and number texts (or, for boxes that hold it so, values) of
    // the boxes, in list order.
    struct NumberedCell {
        engine::Vec3 pos;
        std::string_view number;
        int32_t value = 0;
        bool hasValue = false;
    };
    void PaintNumbers(const std::vector<NumberedCell>& cells);

protected:
    void OnInit() override { RegisterEvent(); }
    void OnDestroy() override;

private:
    // The controller for an event or operation, or none with an error line before Game_Start.
    VoxelController* ControllerFor(std::string_view what);
    VoxelPos CellOf(engine::Vec3 position) {
        blockLocatePos = VoxelPos{int(std::trunc(position.x)), int(std::trunc(position.y)), 0};
        return blockLocatePos;
    }
    template <class T>
    static const T& Deref(const T& box) {
        return box;
    }
    template <class T>
    static const T& Deref(T* box) {
        return *box;
    }
    template <class T>
    static const T& Deref(const std::shared_ptr<T>& box) {
        return *box;
    }
    template <class T>
    static const T& Deref(const std::unique_ptr<T>& box) {
        return *box;
    }

    bool started_ = false; // Game_Start has run
    std::string loadError_;
};

template <class BoxList>
void VoxelManager::CaculatePaintedNumber(const BoxList& boxes) {
    std::vector<NumberedCell> cells;
    cells.reserve(std::size(boxes));
    for (const auto& entry : boxes) {
        if constexpr (std::is_pointer_v<std::decay_t<decltype(entry)>>)
            if (!entry) continue;
        const auto& box = Deref(entry);
        const engine::Vec3 pos(box.pos.x, box.pos.y, box.pos.z);
        if constexpr (std::is_convertible_v<decltype(box.number), std::string_view>)
            cells.push_back({pos, std::string_view(box.number)});
        else
            cells.push_back({pos, {}, box.number.value(), true});
    }
    PaintNumbers(cells);
}
