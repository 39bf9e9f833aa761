// The cards of the main menu: Itme_menu, one model (its coloured picture filling in over the grey
// one, the progress pill, the finished badge, the block count), and Item_Scenes, one scenery with
// its picture and placement progress. Each looks its child nodes up once, from the card templates
// "UIPrefabs/item_map" and "UIPrefabs/Item_Scenes"; a child that is missing is left out quietly.
#pragma once

#include <string>

#include "engine/render/Texture.h"

namespace engine {
class Node;
}
namespace engine::ui {
class Image;
class RectTransform;
class Text;
} // namespace engine::ui

class Itme_menu {
public:
    explicit Itme_menu(engine::Node* card);

    std::string MapId;
    engine::Node* obj = nullptr;
    int index = 0;
    engine::ui::Image* pros = nullptr;     // "pro/pro"
    engine::ui::Image* gray = nullptr;     // "modle/modle", the coloured picture
    engine::ui::Image* grayBase = nullptr; // "modle", the grey picture under it
    engine::Node* pros_parent = nullptr;   // "pro"
    engine::ui::Text* text = nullptr;      // "pro/Text"
    float procount = 0;
    engine::Node* ok = nullptr;
    engine::Node* ok_bg = nullptr;
    engine::Node* bg = nullptr;
    engine::Node* blocknum = nullptr;
    engine::ui::Text* totall = nullptr; // "blocknum/Text"
    engine::ui::RectTransform* rect = nullptr;

    // Shows the picture: `colour` filled by progress over `grey`.
    void SetPicture(const engine::TexturePtr& colour, const engine::TexturePtr& grey);
    // The progress of the card (Reflashpro's rule for one card); no value = never opened. A value
    // that shows as 0.0 reads as never opened too: "0%", not "0.0%".
    void ShowProgress(const float* progress);
    // −1 when this card's percentage is larger, else 1.
    int CompareTo(const Itme_menu& other) const { return procount > other.procount ? -1 : 1; }
};

class Item_Scenes {
public:
    explicit Item_Scenes(engine::Node* card);

    engine::Node* obj = nullptr;
    engine::ui::Text* text = nullptr;         // "Text"
    engine::ui::Image* image = nullptr;       // "item_Scene_bg/Image"
    engine::ui::Image* di = nullptr;          // "di"
    engine::ui::Image* progressImg = nullptr; // "ProgressItem/Image"
    engine::ui::Text* progressText = nullptr; // "ProgressItem/Text"

    void SetProgress(int current, int total);
};

// A soft grey copy of a picture for the card's unpainted look: its lightness, lifted towards white.
engine::TexturePtr GreyPicture(const engine::Texture& source);
