/*
 * Keeps the texts per language and answers lookups in the current one. Entry points that store or
 * read run state call BindToRun first, so that the state is cleared when the run ends. A language
 * switch updates the current name before it notifies the listeners, so they already read the new
 * texts.
 */
#include "config/LocalizationMgr.h"

#include "config/LanguageName.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/DeviceLanguage.h"

void LocalizationMgr::BindToRun() {
    engine::Engine* run = engine::Engine::TryCurrent();
    // Registers one teardown per run; without a run nothing is registered and the state stays
    // until Reset.
    if (!run || run == boundRun_) return;
    boundRun_ = run;
    run->AddTeardown([] { Reset(); });
}

// nextListener_ is not restarted, so an id handed out before a reset cannot remove a later
// listener.
void LocalizationMgr::Reset() {
    m_AllLanguage.clear();
    currentLanguageName = "c_english";
    currentSysLanguage.clear();
    OnLocalLize.clear();
    loggedMissing_.clear();
    boundRun_ = nullptr;
}

void LocalizationMgr::AddLanguage(std::string_view languageName, std::string_view key,
                                  std::string_view text) {
    BindToRun();
    auto language = m_AllLanguage.find(languageName);
    if (language == m_AllLanguage.end())
        language = m_AllLanguage.emplace(std::string(languageName), TextMap{}).first;
    TextMap& texts = language->second;
    if (texts.find(key) != texts.end()) {
        engine::Log::Warning(fmt::format("重复添加了语言key值-->key:{},value:{}", key, text));
        return;
    }
    // Empty texts are stored too, and they block a later text for the same key.
    texts.emplace(std::string(key), std::string(text));
}

std::optional<std::string> LocalizationMgr::GetString(std::string_view key) {
    BindToRun();
    auto language = m_AllLanguage.find(currentLanguageName);
    if (language != m_AllLanguage.end()) {
        auto text = language->second.find(key);
        if (text != language->second.end() && !text->second.empty()) return text->second;
    }
    // insert reports true just for a new pair: "c_chs\nshop" logs once, then stays silent until
    // Reset.
    if (loggedMissing_.insert(currentLanguageName + '\n' + std::string(key)).second)
        engine::Log::Error(fmt::format("{} 当前语言没有配置", key));
    return std::nullopt;
}

void LocalizationMgr::CheckSystemLanguage(bool first, std::string_view deviceLanguage) {
    BindToRun();
    // Compares the raw device strings, so a change of region alone still notifies, even if the
    // game language stays the same.
    if (!first && deviceLanguage == currentSysLanguage) return;
    currentSysLanguage = std::string(deviceLanguage);
    currentLanguageName = std::string(ToString(GameLanguageForDevice(deviceLanguage)));
    if (first) return;
    engine::Log::Info("检测到需要动态切换语言" + currentLanguageName);
    // A copy, so that a listener may add or remove listeners while it is notified.
    const std::vector<Listener> listeners = OnLocalLize;
    for (const Listener& l : listeners)
        if (l.fn) l.fn();
}

uint64_t LocalizationMgr::AddOnLocalLize(std::function<void()> listener) {
    BindToRun();
    const uint64_t id = nextListener_++;
    OnLocalLize.push_back({id, std::move(listener)});
    return id;
}

void LocalizationMgr::RemoveOnLocalLize(uint64_t id) {
    std::erase_if(OnLocalLize, [id](const Listener& l) { return l.id == id; });
}

std::string LocalizationMgr::TrimKey(std::string_view key) {
    constexpr std::string_view kSpace = " \t\r\n\f\v";
    const size_t begin = key.find_first_not_of(kSpace);
    // Without this check an all-blank key would reach substr with npos. For "  shop_title\n",
    // begin is 2 and end is 11, which gives 10 characters.
    if (begin == std::string_view::npos) return {};
    const size_t end = key.find_last_not_of(kSpace);
    return std::string(key.substr(begin, end - begin + 1));
}

// Looks the key up as given, so callers trim it first.
std::string LocalizationMgr::TextOrKey(std::string_view key) {
    std::optional<std::string> text = GetString(key);
    return text ? *text : std::string(key);
}

void LocalizationMgr::CheckSystemLanguage(bool first) {
    CheckSystemLanguage(first, engine::DeviceLanguage());
}
