/*
 * Turns the bytes of one file into a finished MadeModel. MakeModel picks a reader from the leading
 * bytes, and both branches end in one VoxelModel plus a phrase saying how it was read. That model
 * passes the size and face checks before level data is cut from it; the thumbnail then comes from
 * the level data and the mapinfo from the model. MakeModelFromFile only adds the file checks and
 * passes its bytes on. Each failing step leaves its reason in `error` and returns at once.
 */
#include "modelmaker/ModelMaker.h"

#include <algorithm>
#include <system_error>

#include <fmt/format.h>

#include "engine/platform/Files.h"
#include "modelmaker/MapInfoFit.h"
#include "modelmaker/VoxFile.h"
#include "modelmaker/VoxScene.h"
#include "voxel/VoxelGrid.h"
#include "voxel/VoxelHelper.h"

namespace {

// The length test comes first, so input shorter than four bytes is never indexed; the trailing
// space is part of the tag.
bool IsVox(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 4 && bytes[0] == 'V' && bytes[1] == 'O' && bytes[2] == 'X' && bytes[3] == ' ';
}

// The game's reader for a file of one model (the grid the game builds from); a scene otherwise.
std::optional<VoxelModel> ReadVox(std::span<const std::uint8_t> bytes, std::string& how, std::string& error) {
    // Counting parses the whole file, so a damaged one fails here before either reader runs. A
    // count of 0 takes the one-model path too, where ReadVoxModel gives the reason.
    std::optional<int> models = CountVoxModels(bytes, error);
    if (!models) return std::nullopt;
    if (*models <= 1) {
        how = "one model";
        std::optional<VoxelModel> model = ReadVoxModel(bytes, error);
        if (!model && error.empty()) error = "the model has no voxels";
        return model;
    }
    std::optional<ComposedVox> scene = ComposeVoxFile(bytes, error);
    if (!scene) return std::nullopt;
    how = scene->composed
              ? fmt::format("scene of {} models", scene->models)
              : fmt::format("largest of {} models (the scene could not be composed)", scene->models);
    // The explicit move matters: a member of a local optional is not moved implicitly, so a plain
    // return would copy the whole model.
    return std::move(scene->model);
}

// Rebuilds only the occupied cells, without colours, in the grid type the budget check takes. An
// empty string means the model fits.
std::string FaceBudgetProblem(const VoxelModel& model) {
    auto grid = std::make_shared<VoxelGrid>(model.SizeX(), model.SizeY(), model.SizeZ());
    for (int z = 0; z < model.SizeZ(); ++z)
        for (int y = 0; y < model.SizeY(); ++y)
            for (int x = 0; x < model.SizeX(); ++x)
                if (model.At(x, y, z)) grid->Mark(grid->Linear(x, y, z));
    return VoxelHelper::CheckFaceBudget(grid);
}

} // namespace

std::optional<MadeModel> MakeModel(std::span<const std::uint8_t> bytes, const MakerOptions& options,
                                   std::string& error) {
    // ReadVoxModel takes a non-empty `error` as a failed parse, so text left from an earlier call
    // must not reach it.
    error.clear();
    if (bytes.size() > kMaxFileBytes) {
        error = fmt::format("the file is larger than {} MiB", kMaxFileBytes >> 20);
        return std::nullopt;
    }
    MadeModel made;
    std::string how;
    if (IsVox(bytes)) {
        std::optional<VoxelModel> model = ReadVox(bytes, how, error);
        if (!model) return std::nullopt;
        made.model = std::move(*model);
    } else {
        std::optional<RgbaPicture> picture = DecodePicture(bytes, error);
        if (!picture) {
            // Matches DecodePicture's message word for word, so the two texts must change
            // together. The wider message is right here because the model tag has been ruled out
            // as well.
            if (error == "the file is not a PNG or JPEG picture")
                error = "the file is neither a voxel-editor model nor a PNG or JPEG picture";
            return std::nullopt;
        }
        // A request of 0 becomes 1 and one of 1000 becomes 256. Without the lower bound Downscale
        // would return the picture at full size.
        int side = std::clamp(options.pictureSide, 1, kMaxPictureSide);
        RgbaPicture scaled = Downscale(*picture, side);
        how = scaled.width == picture->width
                  ? fmt::format("picture of {} x {}", picture->width, picture->height)
                  : fmt::format("picture of {} x {} scaled to {} x {}", picture->width, picture->height,
                                scaled.width, scaled.height);
        std::optional<VoxelModel> model = PictureModel(scaled, kMaxNumbers, error);
        if (!model) return std::nullopt;
        made.model = std::move(*model);
    }
    // Only width times height counts, not depth, and the product is taken in 64 bits. A square
    // picture of 256 x 256 gives exactly 65536 and passes.
    if (std::int64_t(made.model.SizeX()) * made.model.SizeY() > kMaxFrontCells) {
        error = fmt::format("the front of {} x {} cells is past the {} cells a model may have",
                            made.model.SizeX(), made.model.SizeY(), kMaxFrontCells);
        return std::nullopt;
    }
    if (std::string problem = FaceBudgetProblem(made.model); !problem.empty()) {
        error = problem;
        return std::nullopt;
    }
    made.level = BuildLevelData(made.model);
    if (made.level.cells.empty()) {
        error = "the model has no voxels";
        return std::nullopt;
    }
    // With mergeColours on, the complaint is dropped and the level data is used as built.
    if (auto problem = TooManyColours(made.level); problem && !options.mergeColours) {
        error = *problem;
        return std::nullopt;
    }
    made.thumbnail = RenderThumbnail(made.level);
    made.mapinfo = FitMapInfo(MeasureModel(made.model));
    made.summary = fmt::format("{}: {} cells, {} numbers from {} colours", how, made.level.cells.size(),
                               made.level.numberColours.size(), made.level.sourceColours);
    return made;
}

std::optional<MadeModel> MakeModelFromFile(const std::filesystem::path& path, const MakerOptions& options,
                                           std::string& error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = "it is a folder, not a file";
        return std::nullopt;
    }
    // This call sets `ec` anew, so a path that is_directory could not examine is reported here
    // with the system's reason.
    std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = fmt::format("the file cannot be read ({})", ec.message());
        return std::nullopt;
    }
    // Tested before reading, so an oversized file is never loaded into memory. MakeModel repeats
    // the test for callers that bring their own bytes.
    if (size > kMaxFileBytes) {
        error = fmt::format("the file is larger than {} MiB", kMaxFileBytes >> 20);
        return std::nullopt;
    }
    std::optional<std::string> bytes = engine::ReadFile(path);
    if (!bytes) {
        error = "the file cannot be read";
        return std::nullopt;
    }
    // The span borrows the string's storage, which outlives the call.
    return MakeModel(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()), options,
                     error);
}
