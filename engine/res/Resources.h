// Resources: everything the game loads by path from one resources root folder.
//
// A resource path has no extension and uses "/" ("UIPrefabs/Common/Panel_Menu", "2d_X/螺旋桨飞机",
// "Config", "Sounds/button"); it is UTF-8. It names the first regular file found by appending, in
// order, the extensions of the kind being loaded (see README.md; the generic list is kExtensions). A path
// that would leave the root (a ".." part, an absolute path, a backslash, a drive letter) is refused with one
// error line. A missing or unreadable resource is one error line and an empty result; nothing throws.
// Templates, textures and materials are cached by path for the life of the run (ClearCache()
// forgets them); text and bytes are read afresh each time. Asynchronous loads are polled once a
// frame: their completion becomes visible in a FramePhase::Input hook, never in the middle of a
// frame, so a load started during frame N is done at the earliest in frame N + 1. Main thread
// only; the file reads of asynchronous loads are the one thing handed to workers.
// Deliberately left out: archives or packed bundles, reference counting and unloading of single
// resources, hot reload, audio decoding (the audio module reads the bytes or the resolved file).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/res/Template.h"

namespace engine {

class Engine;
class Node;

// The generic order in which a path's file is looked for; "" is the bare name (a path given
// with its extension, or a file that has none, like "Config").
inline constexpr std::string_view kExtensions[] = {".json", ".txt", ".bytes", ".vox",
                                                   ".png",  ".wav", ".ogg",   ""};

// One asynchronous load. Poll isDone() once a frame; the result is fixed from then on.
class ResourceRequest {
public:
    const std::string& path() const { return path_; }
    bool isDone() const { return done_; }
    // False until done, and when the resource was missing or unreadable.
    bool ok() const { return done_ && bytes_.has_value(); }
    // The file's bytes once done (empty when !ok()).
    const std::vector<uint8_t>& bytes() const;
    std::string text() const { return std::string(bytes().begin(), bytes().end()); }

private:
    friend class Resources;
    std::string path_;
    int64_t startFrame_ = 0;
    std::optional<std::vector<uint8_t>> bytes_;
    bool done_ = false;
    // Written by the reader (maybe a worker thread), published to the fields above by the frame hook.
    std::mutex mutex_;
    bool readFinished_ = false;
    std::optional<std::vector<uint8_t>> readBytes_;
};
using ResourceRequestPtr = std::shared_ptr<ResourceRequest>;

class Resources {
public:
    Resources(Engine& engine, std::filesystem::path root);
    ~Resources();
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    const std::filesystem::path& root() const { return root_; }

    // The file a path names, trying kExtensions in order; nullopt when there is none
    // (silently) or the path is refused (with an error line).
    std::optional<std::filesystem::path> ResolvePath(std::string_view path) const;
    // As above with the given extensions (each with its dot, "" for the bare name), in order.
    std::optional<std::filesystem::path> ResolvePath(std::string_view path,
                                                     std::span<const std::string_view> extensions) const;
    bool Exists(std::string_view path) const;
    // Serves a file from outside the root under a resource path (with no extension), found before
    // the root's own files: the player's own models live in the data folder. AddedFiles lists the
    // paths added directly inside a folder, sorted.
    void AddFile(std::string_view path, std::filesystem::path file);
    std::vector<std::string> AddedFiles(std::string_view folder) const;
    // Resource paths of the files directly inside a folder ("Sounds" → "Sounds/button", ...),
    // extensions dropped, duplicates merged, sorted by byte order. Empty (with an error line)
    // when the folder is missing or refused.
    std::vector<std::string> List(std::string_view folder) const;

    std::optional<std::vector<uint8_t>> LoadBytes(std::string_view path) const;
    std::optional<std::string> LoadText(std::string_view path) const;
    // Tries .json, .txt, then the bare name. A parse error, or nesting deeper than
    // kMaxResourceJsonDepth (ResourceJson.h, which templates and materials are read with too), is one
    // error line naming the path.
    std::optional<nlohmann::json> LoadJson(std::string_view path) const;
    // A PNG (tries .png, then the bare name), cached; nullptr when missing or not a readable PNG.
    TexturePtr LoadTexture(std::string_view path);
    // A material file (JSON, see README.md), cached and shared: editing it edits every user.
    MaterialPtr LoadMaterial(std::string_view path);

    // Reads on the run's WorkerPool when it has one, else at once. Either way the request becomes
    // done in the first frame's poll after the read finished, and never in the frame that asked
    // (a missing path: done and !ok() next frame, after one error line now).
    ResourceRequestPtr LoadBytesAsync(std::string_view path);

    // Templates (prefabs): JSON node trees, see README.md and Template.h.
    // The parsed template, cached; nullptr (with an error line) when missing or malformed.
    TemplatePtr LoadTemplate(std::string_view path);
    // Builds a new instance under parent (nullptr: a scene root); its local placement is the
    // template's. Returns the instance root, or nullptr with an error line.
    Node* Instantiate(std::string_view path, Node* parent = nullptr);
    Node* Instantiate(const TemplatePtr& tmpl, Node* parent = nullptr);
    // Builds from JSON in memory; sourceName names it in log lines.
    Node* InstantiateJson(const nlohmann::json& root, Node* parent = nullptr,
                          std::string_view sourceName = "<json>");
    // A copy of a live subtree: its nodes, and every component whose registered type can save its
    // fields (a registered type without a saver is copied with its defaults; an unregistered
    // component is left out with a warning). Returns the copy, or nullptr for a null source.
    Node* Clone(const Node* source, Node* parent = nullptr);
    // The JSON a live subtree would be saved as (what Clone builds from).
    nlohmann::json Snapshot(const Node& source) const;

    void ClearCache();
    size_t CachedCount() const { return templates_.size() + textures_.size() + materials_.size(); }

    // Publishes finished asynchronous loads started in an earlier frame; the Input hook calls it.
    void PollAsync();

private:
    void Refuse(std::string_view path) const;
    std::optional<std::filesystem::path> ResolveOrLog(std::string_view path,
                                                      std::span<const std::string_view> extensions) const;

    Engine& engine_;
    std::filesystem::path root_;
    std::map<std::string, std::filesystem::path, std::less<>> added_;
    uint64_t hook_ = 0;
    std::vector<ResourceRequestPtr> pending_;
    std::map<std::string, TemplatePtr, std::less<>> templates_;
    std::map<std::string, TexturePtr, std::less<>> textures_;
    std::map<std::string, MaterialPtr, std::less<>> materials_;
};

// Provides a Resources service rooted at root to the run and hooks its polling into the frame.
Resources& InstallResources(Engine& engine, std::filesystem::path root);

} // namespace engine
