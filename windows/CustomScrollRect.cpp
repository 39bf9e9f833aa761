/*
 * Lets a scroll view give a drag across its direction to an enclosing one, and registers the
 * loaders that fill the menu's widgets from templates. The hub's SetDirection sets TranParent, and
 * OnBeginDrag turns that flag and the cached m_Parent into the base class's hand-off fields. The
 * loaders are layered: the pager's runs LoadCustom, which runs the engine's own ScrollRect loader
 * first.
 */
#include "windows/CustomScrollRect.h"

#include "engine/core/Node.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "hub/GameRespons.h"
#include "windows/CenterOnTurnPage.h"
#include "windows/TopBannerLayout.h"

CustomScrollRect* CustomScrollRect::FindParentScroll() const {
    // The direct parent is passed over, even if it scrolls itself. A node without a parent or
    // grandparent starts the loop at nullptr and finds nothing.
    engine::Node* n = node() && node()->parent() ? node()->parent()->parent() : nullptr;
    for (; n; n = n->parent())
        if (auto* scroll = n->GetComponent<CustomScrollRect>()) return scroll;
    return nullptr;
}

void CustomScrollRect::Awake() {
    ScrollRect::Awake();
    GameRespons::SetDirection.Add([this](bool on) { TranParent = on; }, this);
}

void CustomScrollRect::Start() {
    m_Parent = FindParentScroll();
}

void CustomScrollRect::OnDestroy() {
    // The subscribed lambda holds this, so leaving it in the slot would let a later raise write to
    // a destroyed view.
    GameRespons::SetDirection.RemoveOwner(this);
}

void CustomScrollRect::OnBeginDrag(engine::ui::PointerEventData& data) {
    // Start may have found no parent, for instance if the view was placed under its pager later,
    // so a missing one is looked for again.
    if (!m_Parent) m_Parent = FindParentScroll();
    // Set before the base handler runs, so that it sees this gesture's values, and set anew on
    // each drag, so a changed TranParent counts from the next one.
    handOffCrossDrag = TranParent && m_Parent;
    handOffTarget = m_Parent;
    ScrollRect::OnBeginDrag(data);
}

namespace {

// The engine's own scroll view fields, read by its registered loader.
void LoadScrollFields(engine::ui::ScrollRect& s, const nlohmann::json& f, engine::TemplateContext& ctx) {
    if (const auto* entry = engine::ComponentRegistry::Find("ScrollRect"); entry && entry->load)
        entry->load(s, f, ctx);
}

void LoadCustom(CustomScrollRect& s, const nlohmann::json& f, engine::TemplateContext& ctx) {
    LoadScrollFields(s, f, ctx);
    s.TranParent = ctx.GetBool(f, "TranParent", s.TranParent);
}

} // namespace

void RegisterMenuWidgets() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<CustomScrollRect>("CustomScrollRect", LoadCustom);
    ComponentRegistry::Register<CenterOnTurnPage>(
        "CenterOnTurnPage", [](CenterOnTurnPage& p, const nlohmann::json& f, engine::TemplateContext& ctx) {
            LoadCustom(p, f, ctx);
            p.Speed = ctx.GetFloat(f, "Speed", p.Speed);
            p.followTabs = ctx.GetBool(f, "followTabs", p.followTabs);
            // Dots are taken in child order and children without an Image are skipped, so
            // points[i] stands for page i only if every child before it has one.
            if (engine::Node* dots = ctx.GetNode(f, "points"))
                for (size_t i = 0; i < dots->ChildCount(); ++i)
                    if (auto* image = dots->GetChild(i)->GetComponent<engine::ui::Image>())
                        p.points.push_back(image);
        });
    ComponentRegistry::Register<TopBannerLayout>(
        "TopBannerLayout", [](TopBannerLayout& t, const nlohmann::json& f, engine::TemplateContext& ctx) {
            t.Item = ctx.GetNode(f, "Item");
            if (engine::Node* content = ctx.GetNode(f, "scrollviewContent"))
                t.scrollviewContent = content->GetComponent<engine::ui::RectTransform>();
            if (engine::Node* view = ctx.GetNode(f, "scrollview"))
                t.scrollview = view->GetComponent<engine::ui::ScrollRect>();
            t.spacing = ctx.GetFloat(f, "spacing", t.spacing);
        });
}
