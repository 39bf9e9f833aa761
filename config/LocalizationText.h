// LocalizationText: a label that carries a key instead of a text and shows the current language's
// text for it, or the key itself when the language has none.
//
// The key is stored trimmed. The shown text is looked up again whenever the label is drawn after
// the language or its table changed (so a label made before the tables were read picks its text
// up once they are), and at once when LocalizationMgr notifies a language switch, which the label
// listens to while it is enabled. A missing or empty text shows the key and is logged once.
// Whenever it looks a text up, the label tells the UI's fonts the language, so Han characters take
// the language's regional forms. A label with an empty key is a plain Text. Everything else —
// font, size, colour, fitting — is Text's. Template type "LocalizationText": Text's fields plus
// "key".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ui/Text.h"

class LocalizationText : public engine::ui::Text {
public:
    const std::string& keyString() const { return keyString_; }
    // Stores the trimmed key and shows its text.
    void SetKeyString(std::string_view key);
    // text() is the shown text: the key's text in the current language, or the key.

    void OnEnable() override;
    void OnDisable() override;

protected:
    const std::string& DisplayText() override;

private:
    void Refresh();
    bool Stale() const;

    std::string keyString_;
    // What the shown text was looked up in: the language and how many texts it had.
    std::string resolvedLanguage_;
    size_t resolvedCount_ = 0;
    bool resolved_ = false;
    uint64_t listener_ = 0;
};

// The fontconfig language tag of a game language name ("c_chs" → "zh-cn"); "en" for unknown names.
std::string_view FontLanguageOf(std::string_view languageName);

// Registers the "LocalizationText" template type. Safe to call more than once.
void RegisterLocalizationText();
