// tablegen: exports the text tables to the combined table file "Config", and shows what a file holds.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "tools/tablegen/ModelRows.h"
#include "tools/tablegen/TableJson.h"
#include "tools/tablegen/TableWriter.h"
#include "tools/tablegen/TsvImport.h"

namespace {

constexpr std::string_view kUsage =
    "usage: tablegen --out FILE [--models MODELDIR] DIR\n"
    "                                 export DIR/<list>.tsv (all nine lists) to the table file FILE;\n"
    "                                 with --models the mapinfo rows come from MODELDIR/*.model\n"
    "                                 and list cells holding \"*\" are filled from the models\n"
    "       tablegen --check FILE     print {\"result\": N, \"rows\": {LIST: COUNT, ...}}\n"
    "       tablegen --dump FILE      print {\"result\": N, \"tables\": {LIST: [ROW, ...], ...}}\n"
    "N is the header check's result: 0 valid, 1 wrong magic, 2 wrong version, 3 wrong build id,\n"
    "4 checksum mismatch. A valid file whose rows do not all read also shows\n"
    "\"dropped\": {LIST: ROWS, ..., \"unknown tags\": COUNT}. --check and --dump exit with 1 unless\n"
    "the file is valid and reads whole.\n";

// Empty when the file was read; otherwise why not (a folder is no file, and reading one throws).
std::string ReadFile(const std::filesystem::path& path, std::vector<uint8_t>& out) {
    std::error_code ec;
    // With an error code given, a missing path yields false here instead of an exception and is
    // then reported by the open test below.
    if (std::filesystem::is_directory(path, ec)) return "is a folder, not a table file";
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot open the file";
    try {
        out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception& e) {
        return std::string("cannot read the file: ") + e.what();
    }
    return in.bad() ? "cannot read the file" : "";
}

// Written beside the target and renamed over it, so a failed write never leaves half a file.
bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    // Config is written as Config.tmp in the same folder, so the rename normally stays within one
    // file system.
    std::filesystem::path temp = path;
    temp += ".tmp";
    {
        // The block closes the stream before the rename, since Windows may refuse to rename an
        // open file. A failed open or write leaves the stream in a failed state, which the flush
        // test catches.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out.flush()) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    return !ec;
}

// FILE is not touched until the import has passed without errors, so a faulty table leaves an
// earlier export as it was. Returns the exit code, 0 or 1.
int Export(const std::filesystem::path& out, const std::filesystem::path& dir,
           const std::filesystem::path& models) {
    std::error_code ec;
    if (std::filesystem::is_directory(out, ec)) {
        std::fprintf(stderr, "tablegen: %s is a folder, not a table file to write\n", out.string().c_str());
        return 1;
    }
    // An empty models path means that --models was not given. Checking the folders first gives one
    // message for a wrong path instead of one for each missing table file.
    for (const std::filesystem::path* folder : {&dir, &models})
        if (!folder->empty() && !std::filesystem::is_directory(*folder, ec)) {
            std::fprintf(stderr, "tablegen: %s is not a folder\n", folder->string().c_str());
            return 1;
        }
    tablegen::ImportResult imported = tablegen::ImportTables(dir, !models.empty());
    if (!models.empty()) {
        // Model errors join those of the import and the work goes on, so one run prints both.
        const std::vector<tablegen::ModelInfo> infos = tablegen::LoadModels(models, imported.errors);
        // Runs before ApplyModels, so the models are compared with the tables as authored. Its
        // warnings are printed but do not stop the export.
        tablegen::ModelCheck check = tablegen::CheckModels(infos, imported.tables);
        for (const std::string& w : check.warnings)
            std::fprintf(stderr, "warning: %s\n", w.c_str());
        imported.errors.insert(imported.errors.end(), check.errors.begin(), check.errors.end());
        tablegen::ApplyModels(infos, imported.tables);
    } else {
        // Without models nothing fills a "*" cell, so one left over is an error and never reaches
        // the exported file.
        for (std::string& e : tablegen::UnfilledPlaceholders(imported.tables))
            imported.errors.push_back(std::move(e));
    }
    for (const std::string& e : imported.errors)
        std::fprintf(stderr, "%s\n", e.c_str());
    if (!imported.ok()) {
        std::fprintf(stderr, "tablegen: %zu errors; %s not written\n", imported.errors.size(),
                     out.string().c_str());
        return 1;
    }
    if (!WriteFile(out, tablegen::WriteTableFile(imported.tables))) {
        std::fprintf(stderr, "tablegen: cannot write %s\n", out.string().c_str());
        return 1;
    }
    return 0;
}

// JSON goes to standard output and messages to standard error, so a script can parse the output
// alone. A file with a wrong header still prints its JSON, with the result code, before the exit
// code 1.
int Show(const std::filesystem::path& file, bool dump) {
    std::vector<uint8_t> bytes;
    if (std::string why = ReadFile(file, bytes); !why.empty()) {
        std::fprintf(stderr, "tablegen: %s: %s\n", file.string().c_str(), why.c_str());
        return 1;
    }
    const nlohmann::ordered_json json = dump ? tablegen::DumpJson(bytes) : tablegen::CheckJson(bytes);
    std::printf("%s\n", dump ? json.dump(2).c_str() : tablegen::OneLineJson(json).c_str());
    // "dropped" can only appear after a valid header, which is why the message can say that the
    // checksum is right.
    if (json.contains("dropped"))
        std::fprintf(stderr, "tablegen: %s: the checksum is right but not every row reads: %s\n",
                     file.string().c_str(), tablegen::OneLineJson(json["dropped"]).c_str());
    return tablegen::ReadsWhole(json) ? 0 : 1;
}

} // namespace

// The forms are told apart by the exact number of arguments and the place of each option, so
// --models has to stand between FILE and DIR. Anything else prints the usage to standard error and
// returns 2, while asking for help returns 0.
int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "--out") return Export(args[1], args[2], {});
    if (args.size() == 5 && args[0] == "--out" && args[2] == "--models")
        return Export(args[1], args[4], args[3]);
    if (args.size() == 2 && (args[0] == "--check" || args[0] == "--dump"))
        return Show(args[1], args[0] == "--dump");
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kUsage.data(), stdout);
        return 0;
    }
    std::fputs(kUsage.data(), stderr);
    return 2;
}
