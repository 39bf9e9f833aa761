#include "modelmaker/PlayerModels.h"

#include <vector>

#include "config/ExcelDataMgr.h"

void AddPlayerModel(engine::Resources& resources, const LibraryModel& m) {
    resources.AddFile("Voxels/" + m.name, m.ModelFile());
    resources.AddFile("2d_X/" + m.name, m.LevelFile());
    resources.AddFile("Thumbnails/" + m.name, m.ThumbnailFile());
}

void InstallPlayerModels(engine::Resources& resources, const ModelLibrary& library) {
    std::vector<table::mapinfoDefine> rows;
    for (const LibraryModel& m : library.models()) {
        AddPlayerModel(resources, m);
        rows.push_back(m.mapinfo);
    }
    ExcelDataMgr::Instance()->SetAddedModels(std::move(rows), std::string(kPlayerCategory));
}
