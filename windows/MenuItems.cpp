/*
 * Wraps the main menu's card nodes in objects that keep pointers to their parts and write values
 * into them. A card is wrapped first, then given its pictures, and its progress can be written
 * again whenever it changes. On a model card the coloured picture lies over a grey one, and
 * progress shows as how much of the upper picture is filled. The nodes are borrowed, so a wrapper
 * is usable only while its card exists.
 */
#include "windows/MenuItems.h"

#include <fmt/format.h>

#include "config/LocalizationText.h"
#include "engine/core/Node.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "windows/MenuOrder.h"

namespace {

template <class C>
C* Part(engine::Node* card, std::string_view path) {
    engine::Node* n = card ? card->Find(path) : nullptr;
    return n ? n->GetComponent<C>() : nullptr;
}

void Show(engine::Node* n, bool on) {
    if (n && n->activeSelf() != on) n->SetActive(on);
}

void SetSprite(engine::ui::Image* image, const engine::TexturePtr& texture) {
    if (!image) return;
    image->sprite = texture ? engine::ui::Sprite::FromTexture(texture) : nullptr;
    // Without a picture the card shows its mat, not a white square.
    image->color.a = texture ? 1.0f : 0.0f;
}

} // namespace

Itme_menu::Itme_menu(engine::Node* card) : obj(card) {
    if (!card) return;
    // The id is read once from the node's name, so the card must carry its final name before it is
    // wrapped.
    MapId = card->name();
    pros = Part<engine::ui::Image>(card, "pro/pro");
    gray = Part<engine::ui::Image>(card, "modle/modle");
    grayBase = Part<engine::ui::Image>(card, "modle");
    pros_parent = card->Find("pro");
    text = Part<engine::ui::Text>(card, "pro/Text");
    ok = card->Find("ok");
    ok_bg = card->Find("ok/ok_bg");
    bg = card->Find("bg");
    blocknum = card->Find("blocknum");
    totall = Part<engine::ui::Text>(card, "blocknum/Text");
    rect = card->GetComponent<engine::ui::RectTransform>();
}

void Itme_menu::SetPicture(const engine::TexturePtr& colour, const engine::TexturePtr& grey) {
    SetSprite(gray, colour);
    SetSprite(grayBase, grey);
}

void Itme_menu::ShowProgress(const float* progress) {
    // A model opened and left before a cell was painted (a trace below 0.05 %) is not started.
    const bool started = progress && MenuOrder::PercentText(*progress) != "0.0";
    // PercentText cuts and does not round: 0.0009 gives "0.0" and counts as not started, 0.0015
    // gives "0.1" and counts as started.
    if (!started) {
        if (pros) pros->SetFillAmount(0);
        if (gray) gray->SetFillAmount(0);
        if (text) text->SetText("0%");
        procount = 0;
        Show(ok_bg, false);
        Show(pros_parent, true);
        return;
    }
    const float p = *progress;
    if (p >= 1) {
        Show(pros_parent, false);
        Show(ok, true);
        Show(ok_bg, true);
        // Exactly 100, the value WorksOrder compares with to find finished cards.
        procount = 100;
        if (gray) gray->SetFillAmount(1);
        return;
    }
    const std::string shown = MenuOrder::PercentText(p);
    if (pros) pros->SetFillAmount(p);
    if (gray) gray->SetFillAmount(p);
    if (text) text->SetText(shown + "%");
    // Read back from the shown text, so ordering agrees with what the player sees: 0.12345 and
    // 0.1239 both store 12.3.
    procount = std::stof(shown);
    Show(ok_bg, false);
    Show(pros_parent, true);
}

Item_Scenes::Item_Scenes(engine::Node* card) : obj(card) {
    text = Part<engine::ui::Text>(card, "Text");
    image = Part<engine::ui::Image>(card, "item_Scene_bg/Image");
    di = Part<engine::ui::Image>(card, "di");
    progressImg = Part<engine::ui::Image>(card, "ProgressItem/Image");
    progressText = Part<engine::ui::Text>(card, "ProgressItem/Text");
}

void Item_Scenes::SetProgress(int current, int total) {
    // A total of 0 gives an empty bar instead of a division by zero; 3 of 8 fills 0.375 and reads
    // "3/8".
    if (progressImg) progressImg->SetFillAmount(total == 0 ? 0.0f : float(current) / float(total));
    if (progressText) progressText->SetText(fmt::format("{0}/{1}", current, total));
}

engine::TexturePtr GreyPicture(const engine::Texture& source) {
    auto grey = std::make_shared<engine::Texture>(source.width(), source.height());
    grey->name = source.name + " (grey)";
    const std::vector<uint8_t>& in = source.pixels();
    std::vector<uint8_t>& out = grey->pixels();
    for (size_t i = 0; i + 3 < in.size(); i += 4) {
        // The weights add up to 256, so the shift by 8 brings the sum back to 0..255: white gives
        // 255 and ends as 245, black gives 0 and ends as 120.
        const int luma = (in[i] * 54 + in[i + 1] * 183 + in[i + 2] * 19) >> 8;
        const uint8_t v = uint8_t(120 + luma * 125 / 255); // light greys only: 120..245
        out[i] = out[i + 1] = out[i + 2] = v;
        // Alpha is copied unchanged, so the grey picture keeps the outline of the coloured one
        // lying over it.
        out[i + 3] = in[i + 3];
    }
    return grey;
}
