// The menu's build: the lookups, the scenes carousel, the daily Gallery and the category pages.
#include "windows/Panle_Menu.h"

#include <set>

#include <fmt/format.h>

#include "config/ExcelDataMgr.h"
#include "config/LocalizationText.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/res/Resources.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/GameManager.h"
#include "savedata/DateManager.h"
#include "ui/UIManager.h"
#include "windows/CenterOnTurnPage.h"
#include "windows/MenuOrder.h"
#include "windows/Panel_Quit.h"

using engine::Log;
using engine::Node;
using engine::ui::RectTransform;

namespace {

// Soft blocks for sceneries whose picture is not there yet, one colour per scenery in turn.
constexpr engine::Color kPlaceholders[] = {
    {0.80f, 0.90f, 1.00f, 1}, {1.00f, 0.88f, 0.92f, 1}, {0.85f, 0.95f, 0.86f, 1}, {1.00f, 0.93f, 0.80f, 1}};

// Callers check the result for null, so a missing resource system means fewer nodes get built, not
// a crash.
engine::Resources* Res() {
    return engine::Engine::Current().Find<engine::Resources>();
}

RectTransform* RectOf(Node* n) {
    return n ? n->GetComponent<RectTransform>() : nullptr;
}

// Each missing scenery picture is reported once per process, not at every menu build.
bool FirstReport(const std::string& name) {
    static std::set<std::string> reported;
    // insert reports true only when the name was not in the set yet. The set is static, so it
    // outlives each menu window.
    return reported.insert(name).second;
}

} // namespace

// The override wins over the run's own tables. With neither an override nor an ExcelDataMgr the
// result is null, and each Build method then returns without making anything.
const table::Table* Panle_Menu::Tables() const {
    if (tablesOverride) return tablesOverride;
    ExcelDataMgr* excel = ExcelDataMgr::InstanceNotAutoCreate();
    return excel ? &excel->Config() : nullptr;
}

// The lookups come first because the builders use the nodes and pagers found here. A builder whose
// parent node was not found returns early.
void Panle_Menu::OnInit() {
    Menubanner = FindNode("Menubanner");
    parentlist = FindNode("parentScrollview/Viewport/Content");
    Maplist = FindNode("parentScrollview/Viewport/Content/Scroll View");
    content = FindNode("parentScrollview/Viewport/Content/Scroll View/Viewport/Content");
    grid = content ? content->GetComponent<engine::ui::GridLayoutGroup>() : nullptr;
    scenes = FindNode("Scenes");
    sceneContent = FindNode("Scenes/Scroll_Scenes/Viewport/Content");
    set = FindNode("set");
    bg = FindNode("bg");
    work = FindNode("bg/work");
    title = FindNode("Title");
    empty = FindNode("Empty");
    if (Node* row = FindNode("parentScrollview")) pages_ = row->GetComponent<CenterOnTurnPage>();
    if (Node* carousel = FindNode("Scenes/Scroll_Scenes"))
        carousel_ = carousel->GetComponent<CenterOnTurnPage>();

    if (scenes) scenes->SetActive(false);
    SetTabLook("Gallery");
    if (bg) bg->SetActive(true);
    if (work) work->SetActive(false);
    if (empty) empty->SetActive(false);
    BuildCarousel();
    BuildGallery();
    // Must follow BuildGallery: the pages look up their models in namekey, which BuildGallery
    // fills, and copy the block totals from those cards.
    BuildPages();
}

bool Panle_Menu::OnAndroidBackDown() {
    UIManager::Instance()->ShowWindow<Panel_Quit>();
    return true;
}

// The lists hold plain pointers into cards_, which owns the cards, so they are emptied before the
// cards are destroyed.
void Panle_Menu::OnDestroyWindow() {
    itme_Menus.clear();
    namekey.clear();
    allmap.clear();
    item_Menus2.clear();
    cards_.clear();
}

// ---------------------------------------------------------------- scenes carousel

void Panle_Menu::BuildCarousel() {
    const table::Table* tables = Tables();
    engine::Resources* resources = Res();
    if (!tables || !resources || !sceneContent) return;
    // Every card is a page, the coming-soon card too.
    const size_t pages = tables->sceneinfo.size() + 1;
    // Four sceneries make five pages with the coming-soon card, so the content is 900 * 5 + 30 =
    // 4530 wide.
    if (RectTransform* rect = RectOf(sceneContent))
        rect->SetSizeDelta({kScenePage * float(pages) + 30, kSceneHeight});
    GameManager* game = GameManager::InstanceNotAutoCreate();
    size_t n = 0;
    for (const table::sceneinfoDefine& row : tables->sceneinfo) {
        Node* card = resources->Instantiate(kSceneTemplate, sceneContent);
        if (!card) break;
        card->SetName(row.SceneName);
        Item_Scenes item(card);
        if (auto* label = dynamic_cast<LocalizationText*>(item.text)) label->SetKeyString(row.SceneName);
        const std::string picture = "SceneMap/" + row.SceneName;
        // The picture's existence is checked before it is asked for; without a game manager or a
        // picture the texture stays null and the card gets a plain colour.
        engine::TexturePtr texture =
            game && resources->Exists(picture) ? game->GetSprite_Scene(row.SceneName) : nullptr;
        if (item.image) {
            item.image->sprite = texture ? engine::ui::Sprite::FromTexture(texture) : nullptr;
            // The colours repeat by position: with four of them, the fifth scenery (n = 4) takes
            // the first colour again. A real picture is tinted white so that its own colours show.
            item.image->color =
                texture ? engine::Color::White() : kPlaceholders[n % std::size(kPlaceholders)];
        }
        if (Node* mark = card->Find("item_Scene_bg/Image/Placeholder")) mark->SetActive(!texture);
        if (!texture && FirstReport(row.SceneName))
            Log::Warning(fmt::format("Panle_Menu: the scenery \"{}\" has no picture \"{}\"; its card shows a "
                                     "plain colour",
                                     row.SceneName, picture));
        // Keyed by SceneName, which UpdateItemScenesProgress and Cards look up. If a name repeats,
        // emplace keeps the first entry.
        all_ItemScenes.emplace(row.SceneName, item);
        ++n;
    }
    // This card is not entered in all_ItemScenes, so it receives no progress.
    resources->Instantiate(kComingTemplate, sceneContent);
    if (carousel_) carousel_->Init();
}

// ---------------------------------------------------------------- Gallery

int Panle_Menu::GalleryDay() {
    DateManager* data = DateManager::InstanceNotAutoCreate();
    if (!data) return 0;
    const engine::WallTime now = engine::Engine::Current().clock().Now();
    // A reference into the saved data, so the assignment below changes the record that
    // SetTimeforGame is then called for.
    std::optional<std::string>& first = data->timeforGame.gameStartTime;
    std::optional<int> days;
    if (first && !first->empty()) {
        days = MenuOrder::DaysSince(*first, now);
        if (!days)
            Log::Error(fmt::format("Panle_Menu: the Gallery's first day \"{}\" is not a date; the order "
                                   "starts again today",
                                   *first));
    }
    if (days) return *days;
    first = MenuOrder::DateText(now);
    data->SetTimeforGame();
    return 0;
}

void Panle_Menu::BuildGallery() {
    const table::Table* tables = Tables();
    if (!tables || !content) return;
    day_ = GalleryDay();
    int index = 0;
    for (const table::mapinfoDefine* row : MenuOrder::GalleryOrder(*tables, day_)) {
        Itme_menu* card = MakeCard(content, row->ModleNamne, row->BoxTotal);
        if (!card) break;
        // The index keeps the card's place in the day's order. ShowGallery puts the card back
        // there after My Works has reordered the grid.
        card->index = index++;
        itme_Menus.push_back(card);
        namekey.emplace(row->ModleNamne, card);
    }
    SetListHeight(Maplist, tables->mapinfo.size());
}

Itme_menu* Panle_Menu::MakeCard(Node* parent, const std::string& name, const std::string& blocks) {
    engine::Resources* resources = Res();
    Node* node = resources ? resources->Instantiate(kCardTemplate, parent) : nullptr;
    if (!node) return nullptr;
    // The node's name is the model's name, and taps, holds and Cards read it back from the node.
    node->SetName(name);
    // Each card is allocated on its own, so the pointers handed out stay valid when cards_ grows.
    cards_.push_back(std::make_unique<Itme_menu>(node));
    Itme_menu* card = cards_.back().get();
    if (card->totall) card->totall->SetText(blocks);
    SetPicture(*card);
    return card;
}

// Grey versions are cached by source texture, so cards that share a texture also share one grey
// and GreyPicture does not run again for them. Without a picture the card is given null for both.
void Panle_Menu::SetPicture(Itme_menu& card) {
    GameManager* game = GameManager::InstanceNotAutoCreate();
    engine::TexturePtr picture = game ? game->GetSprite(card.MapId) : nullptr;
    engine::TexturePtr grey;
    if (picture) {
        // A reference into the map: assigning to it below stores the grey for the next card with
        // this texture.
        engine::TexturePtr& cached = greys_[picture.get()];
        if (!cached) cached = GreyPicture(*picture);
        grey = cached;
    }
    card.SetPicture(picture, grey);
}

void Panle_Menu::SetListHeight(Node* list, size_t cards) {
    Node* inner = list ? list->Find("Viewport/Content") : nullptr;
    RectTransform* rect = RectOf(inner);
    auto* layout = inner ? inner->GetComponent<engine::ui::GridLayoutGroup>() : nullptr;
    if (!rect || !layout) return;
    // Two cards to a row, rounded up in whole numbers before the conversion: 5 cards give 3 rows.
    // With no cards only kListPadding remains.
    const float rows = float((cards + 1) / 2);
    rect->SetSizeDelta({rect->sizeDelta().x, (layout->cellSize.y + layout->spacing.y) * rows + kListPadding});
}

// ---------------------------------------------------------------- category pages

void Panle_Menu::BuildPages() {
    const table::Table* tables = Tables();
    engine::Resources* resources = Res();
    if (!tables || !resources || !parentlist) return;
    const std::vector<MenuOrder::Category> categories = MenuOrder::CategoryPages(*tables);
    RectTransform* row = RectOf(parentlist);
    const float pageWidth = RectOf(Maplist) ? RectOf(Maplist)->sizeDelta().x : 1080;
    // One page more than there are categories, because the Gallery's own list is the first page.
    // At a width of 1080, three categories make the row 4320 wide.
    if (row) row->SetSizeDelta({pageWidth * float(categories.size() + 1), row->sizeDelta().y});
    for (const MenuOrder::Category& category : categories) {
        Node* page = resources->Instantiate(kPageTemplate, parentlist);
        if (!page) break;
        page->SetName(category.type);
        // viewlist does not hold this page yet, so its size counts the pages before it: the first
        // category lands at one page width, the second at two.
        if (RectTransform* rect = RectOf(page))
            rect->SetAnchoredPosition({pageWidth * float(viewlist.size() + 1), rect->anchoredPosition().y});
        viewlist.push_back(page);
        Node* pageContent = page->Find("Viewport/Content");
        for (const std::string& name : category.models) {
            auto known = namekey.find(name);
            // A category may name a model that has no Gallery card; it is logged and skipped, and
            // the rest of the page is still built.
            if (known == namekey.end()) {
                Log::Error("空的mapitem");
                continue;
            }
            Itme_menu* copy =
                MakeCard(pageContent, name, known->second->totall ? known->second->totall->text() : "");
            // Leaves only this page's loop; the next category is still tried.
            if (!copy) break;
            // Copies go into allmap, not namekey, so namekey keeps pointing at the Gallery's card.
            allmap.push_back(copy);
        }
        SetListHeight(page, category.models.size());
    }
    if (pages_) pages_->Init();
}
