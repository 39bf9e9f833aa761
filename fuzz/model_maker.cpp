// links: tessera_modelmaker
// The model maker: any bytes a player drops (a voxel-editor file, a scene, a picture, or neither)
// make a model within the budgets or fail with one line, without reading out of bounds.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/core/Log.h"
#include "modelmaker/ModelMaker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Log::SetFilter(engine::LogLevel::Error);
    std::string error;
    std::optional<MadeModel> made = MakeModel(std::span(data, size), {}, error);
    if (made && (made->level.cells.empty() || made->level.numberColours.size() > 19)) __builtin_trap();
    if (!made && (error.empty() || error.find('\n') != std::string::npos)) __builtin_trap();
    return 0;
}
