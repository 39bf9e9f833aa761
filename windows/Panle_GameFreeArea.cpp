// Panle_Game: the part of the screen its controls leave to the picture. The camera fits the
// picture there, so no cell sits under the top row, the tools or the colour bar.
#include <algorithm>
#include <utility>

#include "camera/CameraMove.h"
#include "engine/core/Engine.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"
#include "windows/Panle_Game.h"
#include "windows/Panle_GameKit.h"

using namespace PanleGameKit;
using engine::Node;

namespace {

enum class Side { Top, Right, Bottom };

struct Control {
    std::string_view path;
    Side side;
};

// Which edge of the free area each control pushes in. The back button and the progress bar hang
// from the top, the reset-view button and the tools stand in the right-hand column, the colour
// bar lies along the bottom.
constexpr Control kControls[] = {
    {"Btn_Return", Side::Top},   {"Process", Side::Top},           {"Btn_Remove", Side::Right},
    {"Btn_RePlay", Side::Right}, {"Btn_Paintbucket", Side::Right}, {"Btn_Magnifier", Side::Right},
    {"Btn_Boom", Side::Right},   {"Scroll View", Side::Bottom},
};

bool ScreenBox(const Node* node, ViewRect& box) {
    if (!node || !node->activeInHierarchy()) return false;
    const auto* rect = node->GetComponent<engine::ui::RectTransform>();
    if (!rect || rect->layoutFrame() == 0) return false;
    engine::Vec2 c[4];
    rect->GetScreenCorners(c);
    box = {c[0].x, c[0].y, c[0].x, c[0].y};
    for (const engine::Vec2& p : c) {
        box.x0 = std::min(box.x0, p.x), box.y0 = std::min(box.y0, p.y);
        box.x1 = std::max(box.x1, p.x), box.y1 = std::max(box.y1, p.y);
    }
    return box.x1 > box.x0 && box.y1 > box.y0;
}

} // namespace

std::vector<std::pair<std::string, ViewRect>> Panle_Game::ControlBoxes() const {
    std::vector<std::pair<std::string, ViewRect>> boxes;
    for (const Control& control : kControls)
        if (ViewRect box; ScreenBox(node()->Find(control.path), box))
            boxes.emplace_back(std::string(control.path), box);
    return boxes;
}

void Panle_Game::ReportFreeArea() {
    GameManager* game = Game();
    if (!game || !game->cameraMove || game->IsComplet()) return;
    ViewRect free;
    if (!ScreenBox(node(), free)) return;
    for (const Control& control : kControls) {
        ViewRect box;
        if (!ScreenBox(node()->Find(control.path), box)) continue;
        switch (control.side) {
        case Side::Top:
            free.y1 = std::min(free.y1, box.y0);
            break;
        case Side::Right:
            free.x1 = std::min(free.x1, box.x0);
            break;
        case Side::Bottom:
            free.y0 = std::max(free.y0, box.y1);
            break;
        }
    }
    const engine::Screen& screen = engine::Screen::Of(engine::Engine::Current());
    if (screen.width <= 0 || screen.height <= 0) return;
    const float w = float(screen.width), h = float(screen.height);
    game->cameraMove->SetFreeArea({free.x0 / w, free.y0 / h, free.x1 / w, free.y1 / h});
}
