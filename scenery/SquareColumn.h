// SquareColumn: the terrain of the open scenery and the placing of finished models into it.
//
// A terrain ("ScenePrefab/" + scenery name) holds every model of its scenery at its spot, hidden,
// under its first child; placing a model reveals its node, flies the scenery camera to it and
// drops it in. It keeps no placements of its own: the scenery's saved record lists the placed
// names, and the controller reveals them again at the next opening. One per run, on its own node;
// it listens to the hub from its waking until it is destroyed.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "savedata/Records.h"

namespace engine {
class Node;
}
class CameraMove_CreateScenery;

class SquareColumn : public engine::Component {
public:
    static constexpr const char* kTerrainFolder = "ScenePrefab/";
    static constexpr float kLift = 0.5f;        // world units a placed model rises before it drops
    static constexpr float kDropSeconds = 0.5f; // the drop back onto its spot
    static constexpr float kRatingDelay = 0.6f; // from the landing to the rating window
    static constexpr int kRatingPlacement = 2;  // the placement of the whole game that asks for a rating

    engine::Node* CurrentTerrain = nullptr;
    CameraMove_CreateScenery* cameraMove = nullptr;

    // Loads and instantiates the scenery's terrain; nullptr (and no terrain) when it is missing.
    engine::Node* GetTerrain(const std::string& name);
    // Shows the model nodes named in `names`, in order, without animation; unknown names are skipped.
    void GetAllModels_Show(const std::vector<std::string>& names);
    // Reveals one model: it rises, the camera flies to it, and it drops back onto its spot.
    void GetModelShow(const std::string& name);
    // The placement map as the builder saves it: always empty.
    static std::map<std::string, ModelEnmy>& SaveAllModels(std::map<std::string, ModelEnmy>& pairs);
    void DeleCurrentTerrain();

    // The terrain's model holder (its first child), or nullptr without a terrain.
    engine::Node* Models() const;

    void Awake() override;
    void OnDestroy() override;

private:
    // The model node at `index` of the holder, if the terrain it was found in is still the open one:
    // a flight or a drop may end after the player has left.
    engine::Node* ModelAt(uint64_t terrain, size_t index) const;
    void Land(uint64_t terrain, size_t index, engine::Vec3 standing);
    // The rating prompt after kRatingDelay, put off while a placing flight runs so that it never
    // covers a model on its way in, and dropped once the player has left the scenery.
    static void AskRatingWhenStill();

    uint64_t terrainSerial_ = 0; // bumped by every terrain made or destroyed
};
