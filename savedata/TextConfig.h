// TextConfig: a fixed model to load for testing. With TextModleName empty (the default) every
// model choice loads the chosen model; set, every choice loads and saves that one instead.
#pragma once

#include <string>

#include "common/ComponentSingleton.h"

class TextConfig : public ComponentSingleton<TextConfig> {
public:
    std::string TextModleName;
};
