/*
 * Shows the text of a key and looks it up again when the language or its table has changed. Each
 * lookup records the language and its number of texts, and Stale compares that record with the
 * present state when the label is drawn or enabled. A language switch reaches enabled labels
 * directly through the listener. Each lookup also passes the language's tag to the fonts of the
 * current run, if there is one.
 */
#include "config/LocalizationText.h"

#include <array>
#include <utility>

#include "config/LocalizationMgr.h"
#include "engine/core/Engine.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"

namespace {

size_t TextCount(const std::string& language) {
    // Uses find, since operator[] would add an empty language to the shared map.
    auto it = LocalizationMgr::m_AllLanguage.find(language);
    return it == LocalizationMgr::m_AllLanguage.end() ? 0 : it->second.size();
}

} // namespace

std::string_view FontLanguageOf(std::string_view languageName) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kTags = {{
        {"c_english", "en"},
        {"c_chs", "zh-cn"},
        {"c_cht", "zh-tw"},
        {"c_japanese", "ja"},
        {"c_korean", "ko"},
        {"c_thai", "th"},
        {"c_vietnamese", "vi"},
        {"c_indonesia", "id"},
        {"c_spanish", "es"},
        {"c_portuguese", "pt"},
        {"c_french", "fr"},
        {"c_russian", "ru"},
    }};
    for (const auto& [name, tag] : kTags)
        if (name == languageName) return tag;
    return "en";
}

void LocalizationText::SetKeyString(std::string_view key) {
    keyString_ = LocalizationMgr::TrimKey(key);
    Refresh();
}

bool LocalizationText::Stale() const {
    const std::string& language = LocalizationMgr::currentLanguageName;
    // The count is enough to notice added rows because AddLanguage never replaces a text. A label
    // resolved with 0 texts is stale once 40 have been read.
    return !resolved_ || resolvedLanguage_ != language || resolvedCount_ != TextCount(language);
}

void LocalizationText::Refresh() {
    // With an empty key the text set on the base label stays untouched.
    if (keyString_.empty()) return;
    resolvedLanguage_ = LocalizationMgr::currentLanguageName;
    resolvedCount_ = TextCount(resolvedLanguage_);
    // Recorded whether or not the key has a text, so a missing one is not looked up and logged
    // again at each draw.
    resolved_ = true;
    SetText(LocalizationMgr::TextOrKey(keyString_));
    if (engine::Engine* run = engine::Engine::TryCurrent())
        engine::ui::UiSystem::Of(*run).fonts().SetLanguage(std::string(FontLanguageOf(resolvedLanguage_)));
}

const std::string& LocalizationText::DisplayText() {
    if (!keyString_.empty() && Stale()) Refresh();
    return text();
}

void LocalizationText::OnEnable() {
    Text::OnEnable();
    if (!listener_) listener_ = LocalizationMgr::AddOnLocalLize([this] { Refresh(); });
    // Catches a switch that happened while the label was disabled and had no listener.
    if (!keyString_.empty() && Stale()) Refresh();
}

void LocalizationText::OnDisable() {
    // Setting listener_ back to 0 lets the next OnEnable register again.
    if (listener_) LocalizationMgr::RemoveOnLocalLize(std::exchange(listener_, 0));
    Text::OnDisable();
}

void RegisterLocalizationText() {
    using nlohmann::json;
    engine::ComponentRegistry::Register<LocalizationText>(
        "LocalizationText",
        [](LocalizationText& t, const json& f, engine::TemplateContext& ctx) {
            engine::ui::LoadTextFields(t, f, ctx);
            // Comes after Text's fields, so that the text of a non-empty key is the one set last.
            t.SetKeyString(ctx.GetString(f, "key", t.keyString()));
        },
        [](const LocalizationText& t, json& f, const engine::SnapshotContext&) {
            engine::ui::SaveTextFields(t, f);
            f["key"] = t.keyString();
        });
}
