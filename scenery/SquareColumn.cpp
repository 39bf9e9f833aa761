/*
 * Places finished models into the open scenery and drives the reveal animation. GetTerrain
 * instantiates the terrain, whose first child holds the models, and the other methods reach them
 * through Models(). A placing runs from GetModelShow to the camera flight, whose callbacks lift
 * the model and then call Land, which may lead to the rating prompt. Those callbacks can fire
 * after the terrain has changed, so they carry the serial and child index they started with
 * instead of a node pointer, and ModelAt checks them.
 */
#include "scenery/SquareColumn.h"

#include <fmt/format.h>

#include "common/DelayedActionRunner.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/res/Resources.h"
#include "engine/tween/Tween.h"
#include "hub/GameRespons.h"
#include "scenery/CameraMove_CreateScenery.h"
#include "scenery/SceneryGame.h"

using engine::Node;
using engine::Vec3;

void SquareColumn::Awake() {
    GameRespons::DeleCurrentTrans.Add([this] { DeleCurrentTerrain(); }, this);
    // The builder keeps no free placements, so there is nothing to clear.
    GameRespons::ClearSceneModel.Add([] {}, this);
}

// Both hub subscriptions are keyed by this object; left in place, the terrain handler would call
// into a destroyed component.
void SquareColumn::OnDestroy() {
    GameRespons::DeleCurrentTrans.RemoveOwner(this);
    GameRespons::ClearSceneModel.RemoveOwner(this);
}

Node* SquareColumn::GetTerrain(const std::string& name) {
    engine::Engine& run = engine::Engine::Current();
    auto* resources = run.Find<engine::Resources>();
    Node* terrain = resources ? resources->Instantiate(kTerrainFolder + name) : nullptr;
    if (!terrain)
        engine::Log::Error(fmt::format("SquareColumn: the scenery \"{}\" has no terrain \"{}{}\"", name,
                                       kTerrainFolder, name));
    // A failed load also passes here: CurrentTerrain becomes null and the serial still moves on,
    // so callbacks of the earlier terrain find nothing.
    CurrentTerrain = terrain;
    ++terrainSerial_;
    return terrain;
}

Node* SquareColumn::Models() const {
    return CurrentTerrain ? CurrentTerrain->GetChild(0) : nullptr;
}

void SquareColumn::GetAllModels_Show(const std::vector<std::string>& names) {
    Node* models = Models();
    if (!models) return;
    for (const std::string& name : names)
        for (size_t i = 0; i < models->ChildCount(); ++i)
            if (Node* model = models->GetChild(i); model->name() == name) model->SetActive(true);
}

// A flight begun at serial 3 gets nullptr once the terrain is deleted, because the serial is then
// 4, even if a new terrain has a child at the same index.
Node* SquareColumn::ModelAt(uint64_t terrain, size_t index) const {
    Node* models = terrain == terrainSerial_ ? Models() : nullptr;
    return models ? models->GetChild(index) : nullptr;
}

void SquareColumn::GetModelShow(const std::string& name) {
    Node* models = Models();
    if (!models) return;
    for (size_t i = 0; i < models->ChildCount(); ++i) {
        Node* model = models->GetChild(i);
        if (model->name() != name) continue;
        model->SetActive(true);
        const Vec3 standing = model->position();
        const uint64_t terrain = terrainSerial_;
        auto lift = [this, terrain, i, standing] {
            if (Node* m = ModelAt(terrain, i)) m->SetPosition(standing + Vec3{0, kLift, 0});
        };
        auto land = [this, terrain, i, standing] { Land(terrain, i, standing); };
        if (cameraMove) {
            // Nodes stand on their base: the flight aims at the model's middle (its pick box's
            // centre), so that the camera, stopping close, frames the whole model and not its feet.
            const auto* box = model->GetComponent<engine::BoxCollider>();
            // With the model standing at y 1 and its box centre at y 3, middle is 2 and the flight
            // aims at y 3.5, the lift of 0.5 included.
            const float middle = box ? model->TransformPoint(box->center()).y - standing.y : 0;
            cameraMove->MoveToModeltra(standing + Vec3{0, kLift + middle, 0}, land, lift);
        } else {
            // No scenery camera to fly: the model still rises and drops in.
            lift();
            land();
        }
    }
}

void SquareColumn::Land(uint64_t terrain, size_t index, Vec3 standing) {
    Node* model = ModelAt(terrain, index);
    if (!model) return;
    engine::DOMove(model, standing, kDropSeconds).OnComplete([model, standing] {
        model->SetPosition(standing);
        SceneryGame* game = SceneryGame::Current();
        // Equality, not a minimum: the second placement asks, the third does not.
        if (!game || game->Placements() != kRatingPlacement) return;
        AskRatingWhenStill();
    });
}

void SquareColumn::AskRatingWhenStill() {
    DelayedActionRunner::Instance()->DelayedAction(kRatingDelay, [] {
        SceneryGame* game = SceneryGame::Current();
        if (!game || game->OpenScene() != GameScene::CreatScene) return;
        if (SquareColumn* column = game->Column();
            column && column->cameraMove && column->cameraMove->CanPlay) {
            // Starts another full kRatingDelay, so the check repeats every 0.6 seconds until the
            // flight ends or the scenery is left.
            AskRatingWhenStill();
            return;
        }
        game->AskRating();
    });
}

std::map<std::string, ModelEnmy>& SquareColumn::SaveAllModels(std::map<std::string, ModelEnmy>& pairs) {
    pairs.clear();
    return pairs;
}

void SquareColumn::DeleCurrentTerrain() {
    // The camera is told before the nodes are destroyed, while they still exist.
    if (cameraMove) cameraMove->ForgetTerrain();
    if (CurrentTerrain) CurrentTerrain->scene()->Destroy(CurrentTerrain);
    CurrentTerrain = nullptr;
    ++terrainSerial_;
}
