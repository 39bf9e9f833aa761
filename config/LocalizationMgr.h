// LocalizationMgr: the texts of every language by key, and the current language.
//
// The configuration hands every row of the language table to AddLanguage at start; windows read
// texts by key in the current language, which is chosen once from the device's language. Labels
// that carry a key (LocalizationText) keep the trimmed key, show TextOrKey of it and refresh when
// OnLocalLize notifies a language switch. An empty text counts as missing (an empty cell in the
// table is a text nobody wrote, and a blank label helps no one), and a missing text is logged once
// per language and key, not each time a window asks. This is the data side only: drawing is the
// label's.
//
// Static, one per run: the first use inside an engine run registers a teardown that forgets every
// text and listener, so each run starts from nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class LocalizationMgr {
public:
    using TextMap = std::map<std::string, std::string, std::less<>>;

    // Adds one text; a key the language already holds keeps its first text (and the duplicate is logged).
    static void AddLanguage(std::string_view languageName, std::string_view key, std::string_view text);
    // The current language's text for the key; none when the language, the key or its text is
    // missing (with an error line the first time for that language and key).
    static std::optional<std::string> GetString(std::string_view key);

    // Chooses the current language from the device's language (engine::DeviceLanguage, which the
    // --lang flag overrides). With first false, a changed device language switches the language,
    // logs the switch and notifies the OnLocalLize listeners; at first nobody is notified.
    static void CheckSystemLanguage(bool first);
    static void CheckSystemLanguage(bool first, std::string_view deviceLanguage);
    static const std::string& GetCurrentLanguageName() { return currentLanguageName; }

    // Listeners of a language switch; the id removes the listener again.
    static uint64_t AddOnLocalLize(std::function<void()> listener);
    static void RemoveOnLocalLize(uint64_t id);

    // The label side: keys are stored trimmed of surrounding white space, and a label shows its key
    // when there is no text for it.
    static std::string TrimKey(std::string_view key);
    static std::string TextOrKey(std::string_view key);

    // Forgets every text, listener and the chosen language.
    static void Reset();

    static inline std::map<std::string, TextMap, std::less<>> m_AllLanguage;
    static inline std::string currentLanguageName = "c_english";
    static inline std::string currentSysLanguage;

private:
    struct Listener {
        uint64_t id;
        std::function<void()> fn;
    };
    static void BindToRun();

    static inline std::vector<Listener> OnLocalLize;
    static inline uint64_t nextListener_ = 1;
    static inline const void* boundRun_ = nullptr;
    // "language\nkey" of every missing text already logged.
    static inline std::set<std::string, std::less<>> loggedMissing_;
};
