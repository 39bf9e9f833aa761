/*
 * Loads a thumbnail for each mapinfo row and finds it by model name; LoadSprites appends to
 * sprites, and InitMapList must run afterwards, since GetSprite searches only the map it builds.
 */
#include "config/MapList.h"

#include "config/ExcelDataMgr.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/res/Resources.h"

void MapList::LoadSprites() {
    engine::Engine* run = engine::Engine::TryCurrent();
    engine::Resources* resources = run ? run->Find<engine::Resources>() : nullptr;
    if (!resources) {
        engine::Log::Error("MapList: no resources to load thumbnails from");
        return;
    }
    for (const table::mapinfoDefine& row : ExcelDataMgr::Instance()->Config().mapinfo) {
        engine::TexturePtr image = resources->LoadTexture(std::string(kThumbnailFolder) + row.ModleNamne);
        if (!image) continue; // the loader has logged the missing file
        // InitMapList uses this name as the key.
        image->name = row.ModleNamne;
        sprites.push_back(std::move(image));
    }
}

void MapList::InitMapList() {
    maplist.clear();
    for (const engine::TexturePtr& sprite : sprites)
        if (sprite) maplist[sprite->name] = sprite;
}

engine::TexturePtr MapList::GetSprite(std::string_view modelName) const {
    auto it = maplist.find(modelName);
    if (it != maplist.end()) return it->second;
    engine::Log::Error(fmt::format("没有找到对应的缩略图{}", modelName));
    return nullptr;
}
