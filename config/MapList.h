// MapList: the thumbnails of the models, by model name.
//
// `sprites` holds the thumbnail images; the scene fills it, normally with LoadSprites, which loads
// the image "Thumbnails/" + name from the resources for every model of the mapinfo table (the build
// draws one PNG per model there, named exactly after the model). InitMapList indexes the images by
// their name when the colouring game starts; GetSprite looks one up. A missing thumbnail is an
// error line and no image, never a crash.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Texture.h"

class MapList : public engine::Component {
public:
    static constexpr std::string_view kThumbnailFolder = "Thumbnails/";

    MapList() : engine::Component(false) {}

    // Fills `sprites` with the thumbnail of every mapinfo model; a model without one is logged.
    void LoadSprites();
    // Builds `maplist` from `sprites`, keyed by each image's name.
    void InitMapList();
    // The thumbnail of a model, or nullptr with the error line "没有找到对应的缩略图" + name.
    engine::TexturePtr GetSprite(std::string_view modelName) const;

    std::vector<engine::TexturePtr> sprites;
    std::map<std::string, engine::TexturePtr, std::less<>> maplist;
};
