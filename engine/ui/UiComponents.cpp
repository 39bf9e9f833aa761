/*
 * Registers the UI components by name, each with a function that fills it from JSON and, for
 * nearly all, one that writes it back. Loaders mostly pass the component's current value as the
 * fallback, so a template lists only what differs. Enums are stored as names through the tables
 * below, whose positions are the enum values. Loader and saver must agree on keys and array order,
 * or a saved component will not load back the same. RegisterUiComponents is the entry point and
 * runs the three groups; the text functions are callable from elsewhere too.
 */
#include "engine/ui/UiComponents.h"

#include <array>
#include <string_view>

#include <fmt/format.h>

#include "engine/res/ComponentRegistry.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleEffect.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

namespace engine::ui {

namespace {

using nlohmann::json;

// An enum read by name; an unknown name keeps the fallback with a warning.
template <class E, size_t N>
E GetEnum(const TemplateContext& ctx, const json& f, std::string_view key,
          const std::array<const char*, N>& names, E fallback) {
    // The fallback's own name is the default string, so a missing key matches in the loop and
    // gives the fallback without a warning. The fallback must be a valid index into names.
    std::string s = ctx.GetString(f, key, names[size_t(fallback)]);
    // The position in the table becomes the enum value, so the enumerators must count up from 0 in
    // the table's order.
    for (size_t i = 0; i < N; ++i)
        if (s == names[i]) return E(i);
    ctx.Warn(fmt::format("{}: unknown value \"{}\"", key, s));
    return fallback;
}

// Same order as TextAnchor, index 4 being MiddleCenter in both. Text alignment and the grid's
// child alignment share this table.
constexpr std::array<const char*, 9> kAnchors = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                 "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                 "LowerLeft",  "LowerCenter",  "LowerRight"};
// Here and in the tables below, a name is part of the stored format and its position is the enum
// value. Savers index by that value directly, so a new enumerator needs its name at the same
// position, and a renamed entry makes older data fall back with a warning.
constexpr std::array<const char*, 3> kImageTypes = {"Simple", "Sliced", "Filled"};
constexpr std::array<const char*, 3> kFillMethods = {"Horizontal", "Vertical", "Radial360"};
constexpr std::array<const char*, 3> kGradients = {"None", "Vertical", "Horizontal"};
constexpr std::array<const char*, 3> kTransitions = {"None", "ColorTint", "Scale"};
constexpr std::array<const char*, 3> kMovement = {"Unrestricted", "Elastic", "Clamped"};
constexpr std::array<const char*, 4> kCorners = {"UpperLeft", "UpperRight", "LowerLeft", "LowerRight"};
constexpr std::array<const char*, 2> kAxes = {"Horizontal", "Vertical"};
constexpr std::array<const char*, 3> kConstraints = {"Flexible", "FixedColumnCount", "FixedRowCount"};
constexpr std::array<const char*, 2> kFits = {"Unconstrained", "PreferredSize"};
// What an animation track can drive, in the order of AnimProperty.
constexpr std::array<const char*, 8> kProperties = {
    "localPosition", "anchoredPosition", "localScale", "localEulerAngles", "color",
    "alpha",         "fillAmount",       "active"};
constexpr std::array<const char*, 10> kEases = {"Linear", "InQuad",  "OutQuad",   "InOutQuad", "OutCubic",
                                                "InBack", "OutBack", "InOutCirc", "OutSine",   "InOutSine"};

// A missing key gives the fallback silently; a value that is not an array of exactly four elements
// gives it with a warning.
Vec4 GetVec4(const TemplateContext& ctx, const json& f, std::string_view key, Vec4 fallback) {
    auto it = f.find(key);
    if (it == f.end()) return fallback;
    if (!it->is_array() || it->size() != 4) {
        ctx.Warn(fmt::format("{}: expected 4 numbers", key));
        return fallback;
    }
    float v[4];
    // An element that yields no number becomes 0 while the other three are kept.
    for (size_t i = 0; i < 4; ++i)
        v[i] = FloatOf((*it)[i]).value_or(0.0f);
    return {v[0], v[1], v[2], v[3]};
}

// Writes the order that GetVec4 reads, so the pair round-trips.
json Vec4Json(Vec4 v) {
    return json::array({v.x, v.y, v.z, v.w});
}

// Null when the key gives no node or the node carries no Graphic. The lookup happens at once, so
// the Graphic has to be on the node by then.
Graphic* GetGraphic(const TemplateContext& ctx, const json& f, std::string_view key) {
    Node* n = ctx.GetNode(f, key);
    return n ? n->GetComponent<Graphic>() : nullptr;
}

// Null when the key gives no node; unlike GetGraphic it asks for the component through
// RequireRect.
RectTransform* GetRect(const TemplateContext& ctx, const json& f, std::string_view key) {
    Node* n = ctx.GetNode(f, key);
    return n ? RequireRect(n) : nullptr;
}

// The fields shared by images, text and particles. Their loaders call this first and then read
// their own keys.
void LoadGraphic(Graphic& g, const json& f, TemplateContext& ctx) {
    g.color = ctx.GetColor(f, "color", g.color);
    g.raycastTarget = ctx.GetBool(f, "raycastTarget", g.raycastTarget);
}

// Counterpart of LoadGraphic; a field added to one needs the same key in the other.
void SaveGraphic(const Graphic& g, json& f) {
    f["color"] = ToJson(g.color);
    f["raycastTarget"] = g.raycastTarget;
}

// Builds a new controller from nested arrays: states hold tracks, tracks hold keys. An absent
// list, or one that is not an array, is skipped and leaves that part empty.
AnimatorControllerPtr LoadController(const json& c, TemplateContext& ctx) {
    auto out = std::make_shared<AnimatorController>();
    out->defaultState = ctx.GetString(c, "default", "");
    if (auto it = c.find("states"); it != c.end() && it->is_array())
        for (const json& s : *it) {
            AnimState state;
            state.name = ctx.GetString(s, "name", "");
            state.duration = ctx.GetFloat(s, "duration", 0);
            state.loop = ctx.GetBool(s, "loop", false);
            state.next = ctx.GetString(s, "next", "");
            if (auto tr = s.find("tracks"); tr != s.end() && tr->is_array())
                for (const json& t : *tr) {
                    AnimTrack track;
                    track.path = ctx.GetString(t, "path", "");
                    // An unknown property is reported and the track is kept, then driving the
                    // local scale.
                    track.property = GetEnum(ctx, t, "property", kProperties, AnimProperty::LocalScale);
                    if (auto keys = t.find("keys"); keys != t.end() && keys->is_array())
                        for (const json& k : *keys) {
                            AnimKey key;
                            key.time = ctx.GetFloat(k, "time", 0);
                            // A key's value is a four-element array whatever the property, even
                            // for alpha. A plain number such as 0.5 is refused with a warning and
                            // replaced by the default.
                            key.value = GetVec4(ctx, k, "value", {});
                            key.ease = GetEnum(ctx, k, "ease", kEases, Ease::Linear);
                            // Keys stay in the order of the file; nothing here sorts them by time.
                            track.keys.push_back(key);
                        }
                    state.tracks.push_back(std::move(track));
                }
            out->states.push_back(std::move(state));
        }
    // Transitions name their states by string, and the names are not checked against the list read
    // above.
    if (auto it = c.find("transitions"); it != c.end() && it->is_array())
        for (const json& t : *it)
            out->transitions.push_back(
                {ctx.GetString(t, "from", ""), ctx.GetString(t, "to", ""), ctx.GetString(t, "trigger", "")});
    return out;
}

// Mirror of LoadController: it writes every field, defaults included, under the keys read there.
json SaveController(const AnimatorController& c) {
    json states = json::array(), transitions = json::array();
    for (const AnimState& s : c.states) {
        json tracks = json::array();
        for (const AnimTrack& t : s.tracks) {
            json keys = json::array();
            for (const AnimKey& k : t.keys)
                keys.push_back(
                    {{"time", k.time}, {"value", Vec4Json(k.value)}, {"ease", kEases[size_t(k.ease)]}});
            tracks.push_back(
                {{"path", t.path}, {"property", kProperties[size_t(t.property)]}, {"keys", keys}});
        }
        states.push_back({{"name", s.name},
                          {"duration", s.duration},
                          {"loop", s.loop},
                          {"next", s.next},
                          {"tracks", tracks}});
    }
    for (const AnimTransition& t : c.transitions)
        transitions.push_back({{"from", t.from}, {"to", t.to}, {"trigger", t.trigger}});
    return {{"default", c.defaultState}, {"states", states}, {"transitions", transitions}};
}

// Components that place, group or clip nodes.
void RegisterLayout() {
    ComponentRegistry::Register<RectTransform>(
        "RectTransform",
        [](RectTransform& r, const json& f, TemplateContext& ctx) {
            r.SetAnchorMin(ctx.GetVec2(f, "anchorMin", r.anchorMin()));
            r.SetAnchorMax(ctx.GetVec2(f, "anchorMax", r.anchorMax()));
            r.SetPivot(ctx.GetVec2(f, "pivot", r.pivot()));
            r.SetSizeDelta(ctx.GetVec2(f, "sizeDelta", r.sizeDelta()));
            // Set after the anchors and the pivot, because the position is measured from the
            // anchors' reference point to the pivot.
            r.SetAnchoredPosition(ctx.GetVec2(f, "anchoredPosition", r.anchoredPosition()));
        },
        [](const RectTransform& r, json& f, const SnapshotContext&) {
            // The cast is needed because anchoredPosition() is not a const method, while savers
            // receive a const component.
            auto& m = const_cast<RectTransform&>(r);
            f["anchorMin"] = ToJson(r.anchorMin());
            f["anchorMax"] = ToJson(r.anchorMax());
            f["pivot"] = ToJson(r.pivot());
            f["sizeDelta"] = ToJson(r.sizeDelta());
            f["anchoredPosition"] = ToJson(m.anchoredPosition());
        });
    ComponentRegistry::Register<Canvas>(
        "Canvas",
        [](Canvas& c, const json& f, TemplateContext& ctx) {
            c.sortingOrder = ctx.GetInt(f, "sortingOrder", c.sortingOrder);
            c.overrideSorting = ctx.GetBool(f, "overrideSorting", c.overrideSorting);
            c.referenceResolution = ctx.GetVec2(f, "referenceResolution", c.referenceResolution);
            c.matchWidthOrHeight = ctx.GetFloat(f, "matchWidthOrHeight", c.matchWidthOrHeight);
        },
        [](const Canvas& c, json& f, const SnapshotContext&) {
            f["sortingOrder"] = c.sortingOrder;
            f["overrideSorting"] = c.overrideSorting;
            f["referenceResolution"] = ToJson(c.referenceResolution);
            f["matchWidthOrHeight"] = c.matchWidthOrHeight;
        });
    // There are no fields to store: the loader is left empty and the saver adds nothing to the
    // object. The same goes for RectMask below.
    ComponentRegistry::Register<TouchReceiver>("TouchReceiver", {},
                                               [](const TouchReceiver&, json&, const SnapshotContext&) {});
    ComponentRegistry::Register<RectMask>("RectMask", {},
                                          [](const RectMask&, json&, const SnapshotContext&) {});
    ComponentRegistry::Register<GridLayoutGroup>(
        "GridLayoutGroup",
        [](GridLayoutGroup& g, const json& f, TemplateContext& ctx) {
            g.cellSize = ctx.GetVec2(f, "cellSize", g.cellSize);
            g.spacing = ctx.GetVec2(f, "spacing", g.spacing);
            g.startCorner = GetEnum(ctx, f, "startCorner", kCorners, g.startCorner);
            g.startAxis = GetEnum(ctx, f, "startAxis", kAxes, g.startAxis);
            g.constraint = GetEnum(ctx, f, "constraint", kConstraints, g.constraint);
            g.constraintCount = ctx.GetInt(f, "constraintCount", g.constraintCount);
            // The array order is left, right, top, bottom, unlike sprite borders, which go left,
            // bottom, right, top. So [10, 20, 5, 0] means left 10, right 20, top 5 and bottom 0.
            Vec4 p = GetVec4(ctx, f, "padding",
                             {g.padding.left, g.padding.right, g.padding.top, g.padding.bottom});
            g.padding = {p.x, p.y, p.z, p.w};
            g.childAlignment = GetEnum(ctx, f, "childAlignment", kAnchors, g.childAlignment);
        },
        [](const GridLayoutGroup& g, json& f, const SnapshotContext&) {
            f["cellSize"] = ToJson(g.cellSize);
            f["spacing"] = ToJson(g.spacing);
            f["startCorner"] = kCorners[size_t(g.startCorner)];
            f["startAxis"] = kAxes[size_t(g.startAxis)];
            f["constraint"] = kConstraints[size_t(g.constraint)];
            f["constraintCount"] = g.constraintCount;
            // Must keep the order the loader unpacks, or the sides would swap on each save and
            // load.
            f["padding"] = Vec4Json({g.padding.left, g.padding.right, g.padding.top, g.padding.bottom});
            f["childAlignment"] = kAnchors[size_t(g.childAlignment)];
        });
    ComponentRegistry::Register<ContentSizeFitter>(
        "ContentSizeFitter",
        [](ContentSizeFitter& c, const json& f, TemplateContext& ctx) {
            // Each axis has its own key, so a label can keep its width while its height follows
            // the content.
            c.horizontalFit = GetEnum(ctx, f, "horizontalFit", kFits, c.horizontalFit);
            c.verticalFit = GetEnum(ctx, f, "verticalFit", kFits, c.verticalFit);
        },
        [](const ContentSizeFitter& c, json& f, const SnapshotContext&) {
            f["horizontalFit"] = kFits[size_t(c.horizontalFit)];
            f["verticalFit"] = kFits[size_t(c.verticalFit)];
        });
}

// Components derived from Graphic. Each loader and saver handles the shared fields before its own.
void RegisterGraphics() {
    ComponentRegistry::Register<Image>(
        "Image",
        [](Image& i, const json& f, TemplateContext& ctx) {
            LoadGraphic(i, f, ctx);
            // The sprite is replaced only when a texture is found. The border is read only in that
            // case, so a spriteBorder without a usable sprite changes nothing.
            if (TexturePtr tex = ctx.GetTexture(f, "sprite"))
                i.sprite = Sprite::FromTexture(tex, GetVec4(ctx, f, "spriteBorder", {}));
            i.type = GetEnum(ctx, f, "imageType", kImageTypes, i.type);
            i.fillMethod = GetEnum(ctx, f, "fillMethod", kFillMethods, i.fillMethod);
            i.fillOrigin = ctx.GetInt(f, "fillOrigin", i.fillOrigin);
            i.fillClockwise = ctx.GetBool(f, "fillClockwise", i.fillClockwise);
            // Goes through the setter, as the amount is not a plain field like its neighbours.
            i.SetFillAmount(ctx.GetFloat(f, "fillAmount", i.fillAmount()));
            i.preserveAspect = ctx.GetBool(f, "preserveAspect", i.preserveAspect);
            i.cornerRadius = ctx.GetFloat(f, "cornerRadius", i.cornerRadius);
            i.gradient = GetEnum(ctx, f, "gradient", kGradients, i.gradient);
            i.gradientColor = ctx.GetColor(f, "gradientColor", i.gradientColor);
            i.shadowColor = ctx.GetColor(f, "shadowColor", i.shadowColor);
            i.shadowOffset = ctx.GetVec2(f, "shadowOffset", i.shadowOffset);
            i.shadowBlur = ctx.GetFloat(f, "shadowBlur", i.shadowBlur);
            // A one-time action, not a stored setting: the saver writes no such key. It comes
            // after the sprite has been assigned, because the native size depends on it, and the
            // rectangle is requested first.
            if (ctx.GetBool(f, "nativeSize", false)) {
                RequireRect(ctx.node());
                i.SetNativeSize();
            }
        },
        [](const Image& i, json& f, const SnapshotContext&) {
            SaveGraphic(i, f);
            // Only a texture with a name can be referred to from JSON; for others both keys are
            // left out, and loading then keeps the sprite the image already has. Name and border
            // are enough, since the loader makes the sprite from the whole texture.
            if (i.sprite && i.sprite->texture && !i.sprite->texture->name.empty()) {
                f["sprite"] = i.sprite->texture->name;
                f["spriteBorder"] = Vec4Json(i.sprite->border);
            }
            f["imageType"] = kImageTypes[size_t(i.type)];
            f["fillMethod"] = kFillMethods[size_t(i.fillMethod)];
            f["fillOrigin"] = i.fillOrigin;
            f["fillClockwise"] = i.fillClockwise;
            f["fillAmount"] = i.fillAmount();
            f["preserveAspect"] = i.preserveAspect;
            f["cornerRadius"] = i.cornerRadius;
            f["gradient"] = kGradients[size_t(i.gradient)];
            f["gradientColor"] = ToJson(i.gradientColor);
            f["shadowColor"] = ToJson(i.shadowColor);
            f["shadowOffset"] = ToJson(i.shadowOffset);
            f["shadowBlur"] = i.shadowBlur;
        });
    ComponentRegistry::Register<Text>(
        "Text", [](Text& t, const json& f, TemplateContext& ctx) { LoadTextFields(t, f, ctx); },
        [](const Text& t, json& f, const SnapshotContext&) { SaveTextFields(t, f); });
    ComponentRegistry::Register<ParticleEffect>(
        "ParticleEffect",
        [](ParticleEffect& p, const json& f, TemplateContext& ctx) {
            LoadGraphic(p, f, ctx);
            // Read a second time on purpose: LoadGraphic falls back to the component's current
            // value, while particles take part in raycasts only if the template says so.
            p.raycastTarget = ctx.GetBool(f, "raycastTarget", false);
            // Particles take no border, so only the texture is passed on.
            if (TexturePtr tex = ctx.GetTexture(f, "sprite")) p.sprite = Sprite::FromTexture(tex);
            p.burstCount = ctx.GetInt(f, "burstCount", p.burstCount);
            p.lifetime = ctx.GetFloat(f, "lifetime", p.lifetime);
            p.lifetimeJitter = ctx.GetFloat(f, "lifetimeJitter", p.lifetimeJitter);
            p.speedMin = ctx.GetFloat(f, "speedMin", p.speedMin);
            p.speedMax = ctx.GetFloat(f, "speedMax", p.speedMax);
            p.direction = ctx.GetFloat(f, "direction", p.direction);
            p.spread = ctx.GetFloat(f, "spread", p.spread);
            p.gravity = ctx.GetVec2(f, "gravity", p.gravity);
            p.drag = ctx.GetFloat(f, "drag", p.drag);
            p.startSize = ctx.GetFloat(f, "startSize", p.startSize);
            p.endSize = ctx.GetFloat(f, "endSize", p.endSize);
            p.spinMax = ctx.GetFloat(f, "spinMax", p.spinMax);
            p.fadeOut = ctx.GetBool(f, "fadeOut", p.fadeOut);
            p.loop = ctx.GetBool(f, "loop", p.loop);
            p.interval = ctx.GetFloat(f, "interval", p.interval);
            p.playOnEnable = ctx.GetBool(f, "playOnEnable", p.playOnEnable);
            // A given list replaces the colours as a whole, and an empty one leaves none. Without
            // the key, or when it is not an array, the present colours stay.
            if (auto it = f.find("colors"); it != f.end() && it->is_array()) {
                p.colors.clear();
                for (size_t i = 0; i < it->size(); ++i) {
                    // GetColor reads from an object by key, so each array element is wrapped in a
                    // small temporary object. White is the fallback for an element.
                    json one = {{"c", (*it)[i]}};
                    p.colors.push_back(ctx.GetColor(one, "c", Color::White()));
                }
            }
        },
        [](const ParticleEffect& p, json& f, const SnapshotContext&) {
            SaveGraphic(p, f);
            // As for images, a texture without a name is not written.
            if (p.sprite && p.sprite->texture && !p.sprite->texture->name.empty())
                f["sprite"] = p.sprite->texture->name;
            f["burstCount"] = p.burstCount;
            f["lifetime"] = p.lifetime;
            f["lifetimeJitter"] = p.lifetimeJitter;
            f["speedMin"] = p.speedMin;
            f["speedMax"] = p.speedMax;
            f["direction"] = p.direction;
            f["spread"] = p.spread;
            f["gravity"] = ToJson(p.gravity);
            f["drag"] = p.drag;
            f["startSize"] = p.startSize;
            f["endSize"] = p.endSize;
            f["spinMax"] = p.spinMax;
            f["fadeOut"] = p.fadeOut;
            f["loop"] = p.loop;
            f["interval"] = p.interval;
            f["playOnEnable"] = p.playOnEnable;
            // Written even when empty, so that loading clears the list again instead of keeping
            // the defaults.
            json colors = json::array();
            for (const Color& c : p.colors)
                colors.push_back(ToJson(c));
            f["colors"] = colors;
        });
}

// Components that react to input or play animations. Buttons and scroll views also point to other
// nodes, which are stored as node references, not as copies.
void RegisterControls() {
    ComponentRegistry::Register<Button>(
        "Button",
        [](Button& b, const json& f, TemplateContext& ctx) {
            b.SetInteractable(ctx.GetBool(f, "interactable", b.interactable()));
            b.transition = GetEnum(ctx, f, "transition", kTransitions, b.transition);
            b.normalColor = ctx.GetColor(f, "normalColor", b.normalColor);
            b.pressedColor = ctx.GetColor(f, "pressedColor", b.pressedColor);
            b.disabledColor = ctx.GetColor(f, "disabledColor", b.disabledColor);
            b.pressedScale = ctx.GetFloat(f, "pressedScale", b.pressedScale);
            // No fallback to the current value here: if the key gives no node, the button ends up
            // without a target graphic.
            b.targetGraphic = GetGraphic(ctx, f, "targetGraphic");
        },
        [](const Button& b, json& f, const SnapshotContext& ctx) {
            f["interactable"] = b.interactable();
            f["transition"] = kTransitions[size_t(b.transition)];
            f["normalColor"] = ToJson(b.normalColor);
            f["pressedColor"] = ToJson(b.pressedColor);
            f["disabledColor"] = ToJson(b.disabledColor);
            f["pressedScale"] = b.pressedScale;
            // The reference names the node, not the component; the loader looks up the Graphic on
            // it again. A missing target writes no key and so loads as null.
            if (b.targetGraphic) f["targetGraphic"] = ctx.NodeRef(b.targetGraphic->node());
        });
    ComponentRegistry::Register<ScrollRect>(
        "ScrollRect",
        [](ScrollRect& s, const json& f, TemplateContext& ctx) {
            // Both references are overwritten even when their keys are absent. A null viewport is
            // valid: the scroll view then uses its own node.
            s.content = GetRect(ctx, f, "content");
            s.viewport = GetRect(ctx, f, "viewport");
            s.horizontal = ctx.GetBool(f, "horizontal", s.horizontal);
            s.vertical = ctx.GetBool(f, "vertical", s.vertical);
            s.movementType = GetEnum(ctx, f, "movementType", kMovement, s.movementType);
            s.elasticity = ctx.GetFloat(f, "elasticity", s.elasticity);
            s.inertia = ctx.GetBool(f, "inertia", s.inertia);
            s.decelerationRate = ctx.GetFloat(f, "decelerationRate", s.decelerationRate);
            s.scrollSensitivity = ctx.GetFloat(f, "scrollSensitivity", s.scrollSensitivity);
            // The handOffTarget pointer has no key of its own. While it is unset, handed-off drags
            // go to the nearest scroll view above.
            s.handOffCrossDrag = ctx.GetBool(f, "handOffCrossDrag", s.handOffCrossDrag);
            s.clipToViewport = ctx.GetBool(f, "clipToViewport", s.clipToViewport);
        },
        [](const ScrollRect& s, json& f, const SnapshotContext& ctx) {
            // Null references are left out, which the loader turns back into null.
            if (s.content) f["content"] = ctx.NodeRef(s.content->node());
            if (s.viewport) f["viewport"] = ctx.NodeRef(s.viewport->node());
            f["horizontal"] = s.horizontal;
            f["vertical"] = s.vertical;
            f["movementType"] = kMovement[size_t(s.movementType)];
            f["elasticity"] = s.elasticity;
            f["inertia"] = s.inertia;
            f["decelerationRate"] = s.decelerationRate;
            f["scrollSensitivity"] = s.scrollSensitivity;
            f["handOffCrossDrag"] = s.handOffCrossDrag;
            f["clipToViewport"] = s.clipToViewport;
        });
    ComponentRegistry::Register<Animator>(
        "Animator",
        [](Animator& a, const json& f, TemplateContext& ctx) {
            // The controller is written inline as an object, and each load builds a separate one,
            // so animators loaded from the same template do not share it. Any other kind of value
            // leaves the current controller in place.
            if (auto it = f.find("controller"); it != f.end() && it->is_object())
                a.controller = LoadController(*it, ctx);
            a.speed = ctx.GetFloat(f, "speed", a.speed);
            // Missing means enabled, whatever the component's state was. It is set last, once the
            // controller and the speed are in place.
            a.SetEnabled(ctx.GetBool(f, "enabled", true));
        },
        [](const Animator& a, json& f, const SnapshotContext&) {
            // The whole state machine is embedded in the animator's entry; without a controller
            // the key is omitted.
            if (a.controller) f["controller"] = SaveController(*a.controller);
            f["speed"] = a.speed;
            f["enabled"] = a.enabled();
        });
}

} // namespace

// Lies outside the unnamed namespace so that loaders in other files can reuse it, for instance for
// a component derived from Text. Absent keys keep the label's current values.
void LoadTextFields(Text& t, const json& f, TemplateContext& ctx) {
    LoadGraphic(t, f, ctx);
    t.SetText(ctx.GetString(f, "text", t.text()));
    t.style.font = ctx.GetString(f, "font", t.style.font);
    // Writing the style directly is enough: Text compares its style with that of the cached layout
    // and lays the text out again when they differ.
    t.style.size = ctx.GetFloat(f, "fontSize", t.style.size);
    t.style.lineSpacing = ctx.GetFloat(f, "lineSpacing", t.style.lineSpacing);
    t.style.alignment = GetEnum(ctx, f, "alignment", kAnchors, t.style.alignment);
    t.wrap = ctx.GetBool(f, "wrap", t.wrap);
    t.bestFit = ctx.GetBool(f, "bestFit", t.bestFit);
    // The two limits matter only with bestFit, which tries whole sizes between them: a minSize of
    // 10.5 starts at 11.
    t.minSize = ctx.GetFloat(f, "minSize", t.minSize);
    t.maxSize = ctx.GetFloat(f, "maxSize", t.maxSize);
}

// Writes the fields LoadTextFields reads, under the same keys.
void SaveTextFields(const Text& t, json& f) {
    SaveGraphic(t, f);
    // This is the text that was set, not what DisplayText() returns, so a label that overrides
    // that method does not have its displayed string stored here.
    f["text"] = t.text();
    f["font"] = t.style.font;
    f["fontSize"] = t.style.size;
    f["lineSpacing"] = t.style.lineSpacing;
    f["alignment"] = kAnchors[size_t(t.style.alignment)];
    f["wrap"] = t.wrap;
    f["bestFit"] = t.bestFit;
    f["minSize"] = t.minSize;
    f["maxSize"] = t.maxSize;
}

// Makes the component names in this code known to the registry, so it has to run before templates
// that use them are loaded.
void RegisterUiComponents() {
    // The event system's watch marker: registered so that cloning a touched node copies quietly.
    ComponentRegistry::Register<PointerAnchor>("PointerAnchor");
    RegisterLayout();
    RegisterGraphics();
    RegisterControls();
}

} // namespace engine::ui
