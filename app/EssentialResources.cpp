/*
 * Checks at one go that the table file and the UI templates the game needs are present and
 * readable, and describes the result in one sentence. Each small check returns an empty string
 * when all is well and a problem text otherwise; CheckEssentialResources gathers those texts and
 * reports the first with a count of the others.
 */
#include "app/EssentialResources.h"

#include <fstream>
#include <iterator>
#include <vector>

#include <fmt/format.h>

#include "config/Table.h"
#include "config/TableReader.h"
#include "engine/res/ResourceJson.h"
#include "ui/UIResourceDefine.h"
#include "ui/UIWindowRegistry.h"
#include "windows/Panel_CreateScenery.h"
#include "windows/Panle_Game.h"
#include "windows/Panle_Menu.h"
#include "windows/Windows.h"

namespace fs = std::filesystem;

namespace {

// An empty file gives an empty vector, not nullopt, so callers can tell it from one that is
// missing or can't be opened and report it as damaged.
std::optional<std::vector<uint8_t>> ReadBytes(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Returns the end of a sentence that the caller starts with the file's path, or nullptr for a
// valid header. The last return covers a value that no case lists.
const char* HeaderProblem(table::HeaderResult result) {
    switch (result) {
    case table::HeaderResult::Valid:
        return nullptr;
    case table::HeaderResult::WrongMagic:
        return "is not a table file";
    case table::HeaderResult::WrongVersion:
        return "has another format version";
    case table::HeaderResult::WrongBuildId:
        return "was written for other tables";
    case table::HeaderResult::ChecksumMismatch:
        return "is damaged (its checksum does not match)";
    }
    return "cannot be read";
}

std::string CheckTables(const fs::path& file) {
    std::optional<std::vector<uint8_t>> bytes = ReadBytes(file);
    if (!bytes) return fmt::format("{} is missing", file.string());
    table::TableStream stream(*bytes);
    table::TableReader reader(stream);
    // The header is compared with the build id of the tables in this program, so a file written
    // for a different set of tables is refused even if it is intact.
    if (const char* problem = HeaderProblem(reader.CheckHeader(table::Table::GetBuildID())))
        return fmt::format("{} {}", file.string(), problem);
    return {};
}

std::string CheckTemplate(const fs::path& resources, std::string_view path) {
    // The extension is appended to the text rather than set with replace_extension, which would
    // cut a name at its last dot: "a.b" becomes "a.b.json", not "a.json".
    const fs::path file = resources / (std::string(path) + ".json");
    std::optional<std::vector<uint8_t>> bytes = ReadBytes(file);
    if (!bytes) return fmt::format("the UI template {} is missing", file.string());
    std::optional<nlohmann::json> json = engine::ParseResourceJson(std::span<const uint8_t>(*bytes));
    // Only the outermost value is tested: text that parses but holds a list or a number at the top
    // counts as damaged, while the fields inside the object are not looked at.
    if (!json || !json->is_object()) return fmt::format("the UI template {} is damaged", file.string());
    return {};
}

} // namespace

std::string CheckEssentialResources(const fs::path& resources) {
    std::vector<std::string> problems;
    // The tables are checked before the templates, so a bad table file is the problem the message
    // names.
    if (std::string problem = CheckTables(resources / "Config.bytes"); !problem.empty())
        problems.push_back(std::move(problem));
    std::vector<const UIWindowClass*> windows = ColouringWindowClasses();
    windows.push_back(&UIWindowRegistry::Register<Panle_Game>());
    // Besides the windows, the pieces they are built from: without them the colour bar, the menu's
    // cards and pages or the scenery's tray would be empty.
    std::vector<std::string_view> templates = {UIResourceDefine::uiRootPath,      Panle_Game::kColorButton,
                                               Panle_Menu::kCardTemplate,         Panle_Menu::kSceneTemplate,
                                               Panle_Menu::kComingTemplate,       Panle_Menu::kPageTemplate,
                                               Panel_CreateScenery::kCardTemplate};
    // The template paths come from the window classes themselves, so a class added to
    // ColouringWindowClasses is checked without a change here.
    for (const UIWindowClass* window : windows)
        templates.push_back(window->resPath);
    for (std::string_view path : templates)
        if (std::string problem = CheckTemplate(resources, path); !problem.empty())
            problems.push_back(std::move(problem));
    // Empty means that nothing is wrong; callers must test for that before showing the text.
    if (problems.empty()) return {};
    // The first problem names the file; the count says whether more than one is broken.
    std::string more = problems.size() > 1 ? fmt::format(" (and {} more)", problems.size() - 1) : "";
    // With three problems the message holds the first one's text followed by " (and 2 more)".
    return fmt::format("the game's resources are incomplete: {}{}; build the game again, or give "
                       "--resources a complete folder",
                       problems.front(), more);
}
