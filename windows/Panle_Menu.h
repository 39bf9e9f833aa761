// Panle_Menu: the main menu — three tabs chosen in the bottom bar. "Gallery" shows every model of
// the day's order as a card, two to a row, with category pages that swipe sideways under a tab
// strip; "My Works" shows only the started and finished models, the most advanced first; "Scenes"
// is a sideways carousel of the sceneries with their placement progress and a card for those to
// come. A model card opens that model's colouring game, a scenery card that scenery; the settings
// button opens Panel_Set. Holding one of the player's own models' cards for kHoldSeconds without
// moving, or right-clicking it, asks whether to remove it (Panel_RemoveModel); shipped cards offer
// nothing.
//
// The window is built once, when it is created (every card of every page); showing it refreshes
// the progress and opens a tab. "My Works" only hides and reorders the Gallery's cards, and
// "Gallery" puts them back.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "ui/BaseWindow.h"
#include "ui/UIResourceDefine.h"
#include "ui/UIWindowProperty.h"
#include "windows/MenuItems.h"

namespace engine::ui {
class GridLayoutGroup;
class RectTransform;
class Text;
} // namespace engine::ui
namespace table {
class Table;
}
class CenterOnTurnPage;

class Panle_Menu : public BaseWindow {
public:
    static constexpr UIResPathAttribute UIResPath{"UIPrefabs/Common/Panle_Menu"};
    static constexpr UIWindowProperty UIProperty{UIWindowType::Normal, UIWindowBgMaskMode::None};
    static constexpr std::string_view UINodePaths[] = {
        "Menubanner",
        "parentScrollview/Viewport/Content",
        "parentScrollview/Viewport/Content/Scroll View",
        "parentScrollview/Viewport/Content/Scroll View/Viewport/Content",
        "Scenes",
        "Scenes/Scroll_Scenes",
        "Scenes/Scroll_Scenes/Viewport/Content",
        "Scenes/btn_Scenes_Left",
        "Scenes/btn_Scenes_Right",
        "Bottom/Gallery",
        "Bottom/Gallery/Image",
        "Bottom/Gallery/Text",
        "Bottom/Scenes",
        "Bottom/Scenes/Image",
        "Bottom/Scenes/Text",
        "Bottom/My Works",
        "Bottom/My Works/Image",
        "Bottom/My Works/Text",
        "set",
        "Title",
        "Empty",
        "bg",
        "bg/work"};
    static constexpr std::string_view kCardTemplate = "UIPrefabs/item_map";
    static constexpr std::string_view kSceneTemplate = "UIPrefabs/Item_Scenes";
    static constexpr std::string_view kComingTemplate = "UIPrefabs/Item_Scenes_Coming";
    static constexpr std::string_view kPageTemplate = "UIPrefabs/Scroll View";
    // The carousel: one page per scenery card.
    static constexpr float kScenePage = 900;
    static constexpr float kSceneHeight = 1111;
    // Room above the first row and below the last one of a card list.
    static constexpr float kListPadding = 160;
    // Where the page row starts below the top (under the category strip, or under the title row
    // when the strip is hidden; the title has its own row under the step panel and the settings
    // button) and ends above the bottom (the tab bar).
    static constexpr float kRowTop = 430;
    static constexpr float kRowTopWithoutStrip = 300;
    static constexpr float kRowBottom = 200;
    // A press held this long on a card, moving less than kHoldSlop pixels, asks to remove it.
    static constexpr float kHoldSeconds = 0.5f;
    static constexpr float kHoldSlop = 10;

    // The tables the menu is built from: the run's, unless a test or benchmark hands others.
    static inline const table::Table* tablesOverride = nullptr;

    engine::Color color{70 / 255.0f, 0, 89 / 255.0f, 1};
    engine::Color color2{74 / 255.0f, 5 / 255.0f, 74 / 255.0f, 1};

    std::vector<Itme_menu*> itme_Menus;
    std::map<std::string, Itme_menu*, std::less<>> namekey;
    std::vector<Itme_menu*> allmap;
    std::vector<Itme_menu*> item_Menus2;
    std::vector<engine::Node*> viewlist;
    std::map<std::string, Item_Scenes, std::less<>> all_ItemScenes;

    void ChoiceMenu(std::string_view name);
    void Reflashpro();
    void UpdateItemScenesProgress(const std::string& sceneName, int current, int total);

    // Views for the scripted plays and tests: the tab shown ("Gallery", "My Works", "Scenes") and
    // the names of its cards in the order shown.
    const std::string& Tab() const { return tab_; }
    std::vector<std::string> Cards() const;
    CenterOnTurnPage* Pages() const { return pages_; }
    CenterOnTurnPage* Carousel() const { return carousel_; }
    // What a model card's tap does: opens the model in the menu's place (scripts open models so).
    void OpenModel(const std::string& name);
    // The Gallery grid and the Gallery's day (row of DateSequence) it was built for.
    engine::Node* Grid() const { return content; }
    int Day() const { return day_; }

protected:
    void OnInit() override;
    void OnBeforeShow(UIWindowContextData* data) override;
    void OnClickCollider(engine::Node* button) override;
    // Back on the menu asks before the game closes.
    bool OnAndroidBackDown() override;
    void OnDestroyWindow() override;
    void OnUpdate() override;

private:
    const table::Table* Tables() const;
    void BuildCarousel();
    void BuildGallery();
    void BuildPages();
    int GalleryDay();
    Itme_menu* MakeCard(engine::Node* parent, const std::string& name, const std::string& blocks);
    void SetPicture(Itme_menu& card);
    void SetTabLook(std::string_view chosen);
    void ShowLists(bool on);
    void SetListHeight(engine::Node* list, size_t cards);
    void SetRowTop(float top);
    void ShowGallery();
    void ShowMyWorks();
    void ShowScenes();
    void OpenScenery(const std::string& name);
    // The model card at a window point, topmost first, or "" when the point is not on one.
    std::string CardAt(engine::Vec2 screen) const;
    void OfferRemove(const std::string& name);

    engine::Node* Menubanner = nullptr;
    engine::Node* parentlist = nullptr;
    engine::Node* Maplist = nullptr;
    engine::Node* content = nullptr;
    engine::ui::GridLayoutGroup* grid = nullptr;
    engine::Node* scenes = nullptr;
    engine::Node* sceneContent = nullptr;
    engine::Node* set = nullptr;
    engine::Node* bg = nullptr;
    engine::Node* work = nullptr;
    engine::Node* title = nullptr;
    engine::Node* empty = nullptr;
    CenterOnTurnPage* pages_ = nullptr;
    CenterOnTurnPage* carousel_ = nullptr;
    std::vector<std::unique_ptr<Itme_menu>> cards_;
    std::unordered_map<const engine::Texture*, engine::TexturePtr> greys_;
    std::string tab_;
    int day_ = 0;
    // The press being held for a removal: where and when it went down; none once it moved or fired.
    std::optional<engine::Vec2> holdAt_;
    double holdSince_ = 0;
};
