// LanguageOption: the --lang flag checked against the languages the game has texts for.
//
// The game shows English for any language it has no texts for, which is right for a device's
// setting but not for a flag: a player who typed "--lang de" or "--lang zh" asked for something
// else and should be told, with the tags that do work.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The tag in its usual form ("pt_BR" -> "pt-BR", "zh-hant" -> "zh-Hant"), or none with *error set.
std::optional<std::string> CheckLanguageOption(std::string_view tag, std::string* error);
