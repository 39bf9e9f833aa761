/*
 * Turns resource paths into files and files into bytes, JSON, textures, materials and node trees.
 * A load normalises its path, looks in the files added by AddFile, then tries extensions under the
 * root, and reads the file whole. Textures, materials and templates are cached under the
 * normalised path, so different spellings of one path share an object. Asynchronous reads fill a
 * private half of the request under its mutex, and PollAsync, hooked into the frame by the
 * constructor, publishes it on the main thread. Instantiate and Clone both end in a
 * TemplateBuilder working from JSON.
 */
#include "engine/res/Resources.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/Png.h"
#include "engine/platform/WorkerPool.h"
#include "engine/res/ResourceJson.h"
#include "engine/res/TemplateBuilder.h"
#include "engine/res/TemplateContext.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

// Each kind has its own list so that files sharing a stem do not shadow each other: with
// Panel.json and Panel.png side by side, LoadTexture("Panel") skips the JSON file.
constexpr std::string_view kJsonExtensions[] = {".json", ".txt", ""};
constexpr std::string_view kPngExtensions[] = {".png", ""};
constexpr std::string_view kTemplateExtensions[] = {".json", ""};

// Going through u8string tells fs::path that the text is UTF-8; a plain char string would be read
// in the platform's narrow encoding, which on Windows may differ.
fs::path Utf8Path(std::string_view text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

// The path with "." and empty parts dropped, or nullopt when it must be refused.
std::optional<std::string> Normalise(std::string_view path) {
    // Joining an absolute path to the root would replace the root. A backslash is a separator on
    // Windows and could hide a ".." part from the split below, and a NUL would end the name early
    // in system calls.
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos)
        return std::nullopt;
    // On Windows a drive prefix such as "C:" also replaces the root when joined. The cast is
    // needed because isalpha is undefined for negative char values.
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
        return std::nullopt;
    std::string out;
    // Takes one part per turn: "UI//./Panel/" gives "UI", an empty part, "." and "Panel", and
    // leaves "UI/Panel".
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        // Refused even where the result would stay inside the root, as in "a/../b".
        if (part == "..") return std::nullopt;
        if (!out.empty()) out += '/';
        out += part;
    }
    // A path such as "." names the root itself, which is not a resource.
    if (out.empty()) return std::nullopt;
    return out;
}

// Shared by the main thread and background readers, so it touches nothing but its arguments.
std::optional<std::vector<uint8_t>> ReadWholeFile(const fs::path& file, std::string_view path) {
    std::ifstream in(file, std::ios::binary);
    std::error_code ec;
    auto size = fs::file_size(file, ec);
    if (!in || ec) {
        Log::Error(fmt::format("Resources: cannot read \"{}\"", path));
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(size);
    // An empty file is a success with an empty vector, distinct from nullopt. A file that shrank
    // after its size was taken fails here instead of returning a partly filled buffer.
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        Log::Error(fmt::format("Resources: cannot read \"{}\"", path));
        return std::nullopt;
    }
    return bytes;
}

} // namespace

const std::vector<uint8_t>& ResourceRequest::bytes() const {
    // The static gives the returned reference something lasting to point at while there is no
    // result.
    static const std::vector<uint8_t> kEmpty;
    return bytes_ ? *bytes_ : kEmpty;
}

Resources::Resources(Engine& engine, fs::path root) : engine_(engine), root_(std::move(root)) {
    // The hook captures this, so the object must stay at one address and the destructor must
    // remove the hook while the engine still exists.
    hook_ = engine_.AddFrameHook(FramePhase::Input, [this] { PollAsync(); });
}

Resources::~Resources() {
    engine_.RemoveFrameHook(hook_);
}

void Resources::Refuse(std::string_view path) const {
    Log::Error(fmt::format("Resources: refused path \"{}\" (it must stay inside the resources root)", path));
}

std::optional<fs::path> Resources::ResolvePath(std::string_view path) const {
    return ResolvePath(path, kExtensions);
}

std::optional<fs::path> Resources::ResolvePath(std::string_view path,
                                               std::span<const std::string_view> extensions) const {
    auto normal = Normalise(path);
    if (!normal) {
        Refuse(path);
        return std::nullopt;
    }
    // An added file wins whatever extensions were asked for, and its presence on disk is not
    // checked here; a read of it reports the failure.
    if (auto it = added_.find(*normal); it != added_.end()) return it->second;
    for (std::string_view ext : extensions) {
        fs::path candidate = root_ / Utf8Path(*normal + std::string(ext));
        std::error_code ec;
        // The error_code overload does not throw; a candidate that cannot be examined counts as
        // absent and the next extension is tried.
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

std::optional<fs::path> Resources::ResolveOrLog(std::string_view path,
                                                std::span<const std::string_view> extensions) const {
    // Checked ahead of ResolvePath so that a refused path logs only the refusal, not a "missing
    // resource" line as well. Callers rely on this: once a file comes back, their own Normalise
    // result is known to hold a value.
    if (!Normalise(path)) {
        Refuse(path);
        return std::nullopt;
    }
    auto file = ResolvePath(path, extensions);
    if (!file) Log::Error(fmt::format("Resources: missing resource \"{}\"", path));
    return file;
}

// Adding a path again replaces its file. An object already cached under that path keeps being
// returned until ClearCache.
void Resources::AddFile(std::string_view path, fs::path file) {
    if (auto normal = Normalise(path))
        added_[*normal] = std::move(file);
    else
        Refuse(path);
}

// The folder is compared as given, so it must be in normalised form, without a trailing slash. For
// "Sounds", "Sounds/a" is listed and "Sounds/x/a" is not. The map's key order provides the
// sorting.
std::vector<std::string> Resources::AddedFiles(std::string_view folder) const {
    std::vector<std::string> out;
    const std::string prefix = std::string(folder) + "/";
    for (const auto& [path, file] : added_)
        if (path.starts_with(prefix) && path.find('/', prefix.size()) == std::string::npos)
            out.push_back(path);
    return out;
}

bool Resources::Exists(std::string_view path) const {
    return ResolvePath(path).has_value();
}

// Reads only the folder under the root; files given to AddFile are not included.
std::vector<std::string> Resources::List(std::string_view folder) const {
    auto normal = Normalise(folder);
    if (!normal) {
        Refuse(folder);
        return {};
    }
    std::error_code ec;
    fs::directory_iterator it(root_ / Utf8Path(*normal), ec);
    if (ec) {
        Log::Error(fmt::format("Resources: missing folder \"{}\"", folder));
        return {};
    }
    // The set merges files that differ only in a known extension: button.wav and button.ogg both
    // become "Sounds/button".
    std::set<std::string> names;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        // An error midway ends the listing, and the names gathered so far are returned.
        if (ec) break;
        if (!it->is_regular_file(ec)) continue;
        std::u8string stem = it->path().filename().u8string();
        std::string name(stem.begin(), stem.end());
        for (std::string_view ext : kExtensions)
            if (!ext.empty() && name.size() > ext.size() && name.ends_with(ext)) {
                // Only one extension is dropped, and the size test keeps a file named just ".json"
                // from ending up with an empty name.
                name.resize(name.size() - ext.size());
                break;
            }
        names.insert(*normal + "/" + name);
    }
    return {names.begin(), names.end()};
}

std::optional<std::vector<uint8_t>> Resources::LoadBytes(std::string_view path) const {
    auto file = ResolveOrLog(path, kExtensions);
    if (!file) return std::nullopt;
    return ReadWholeFile(*file, path);
}

// The bytes are copied unchanged: no encoding check, no line ending conversion.
std::optional<std::string> Resources::LoadText(std::string_view path) const {
    auto bytes = LoadBytes(path);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::optional<nlohmann::json> Resources::LoadJson(std::string_view path) const {
    auto file = ResolveOrLog(path, kJsonExtensions);
    if (!file) return std::nullopt;
    auto bytes = ReadWholeFile(*file, path);
    if (!bytes) return std::nullopt;
    std::string error;
    std::optional<nlohmann::json> json = ParseResourceJson(*bytes, &error);
    if (!json) Log::Error(fmt::format("Resources: \"{}\" is not valid JSON: {}", path, error));
    return json;
}

// Failures are not cached, so a later call tries the file again and logs again.
TexturePtr Resources::LoadTexture(std::string_view path) {
    auto normal = Normalise(path);
    if (normal)
        if (auto it = textures_.find(*normal); it != textures_.end()) return it->second;
    auto file = ResolveOrLog(path, kPngExtensions);
    if (!file) return nullptr;
    auto bytes = ReadWholeFile(*file, path);
    if (!bytes) return nullptr;
    auto image = DecodePng(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!image) {
        Log::Error(fmt::format("Resources: \"{}\" is not a readable PNG", path));
        return nullptr;
    }
    auto texture = std::make_shared<Texture>(image->width, image->height);
    texture->pixels() = std::move(image->rgba);
    texture->name = *normal;
    textures_[*normal] = texture;
    return texture;
}

MaterialPtr Resources::LoadMaterial(std::string_view path) {
    auto normal = Normalise(path);
    if (normal)
        if (auto it = materials_.find(*normal); it != materials_.end()) return it->second;
    auto json = LoadJson(path);
    if (!json) return nullptr;
    if (!json->is_object()) {
        Log::Error(fmt::format("Resources: material \"{}\" is not a JSON object", path));
        return nullptr;
    }
    // Dereferencing normal is valid here because LoadJson has already returned nullopt for a
    // refused path.
    TemplateContext ctx(*this, *normal, nullptr);
    auto material = std::make_shared<Material>(ctx.GetString(*json, "shader", "Standard"));
    material->name = *normal;
    // The fallback is the value the new material already has, so a file without the field keeps
    // the default.
    material->renderQueue = ctx.GetInt(*json, "renderQueue", material->renderQueue);
    // An absent section is silent, while one of the wrong type warns and is then treated as
    // absent. The pointer refers into the parsed tree, so json must not be changed while it is in
    // use.
    auto section = [&](const char* key) -> const nlohmann::json* {
        auto it = json->find(key);
        if (it == json->end()) return nullptr;
        if (it->is_object()) return &*it;
        ctx.Warn(fmt::format("field \"{}\" must be an object", key));
        return nullptr;
    };
    if (auto* floats = section("floats"))
        for (auto& [name, value] : floats->items())
            material->SetFloat(name, ctx.GetFloat(*floats, name, 0));
    if (auto* colors = section("colors"))
        for (auto& [name, value] : colors->items())
            material->SetColor(name, ctx.GetColor(*colors, name, Color::White()));
    // A texture that comes back null leaves its slot unset and the material is still cached, so
    // the slot stays that way until the material is edited or the cache cleared.
    if (auto* textures = section("textures"))
        for (auto& [name, value] : textures->items())
            if (TexturePtr t = ctx.GetTexture(*textures, name)) material->SetTexture(name, t);
    materials_[*normal] = material;
    return material;
}

ResourceRequestPtr Resources::LoadBytesAsync(std::string_view path) {
    auto request = std::make_shared<ResourceRequest>();
    request->path_ = std::string(path);
    request->startFrame_ = engine_.time().frameCount;
    // Queued before the path is resolved, so that a missing resource also completes through
    // PollAsync and not within this call.
    pending_.push_back(request);
    auto file = ResolveOrLog(path, kExtensions);
    if (!file) {
        request->readFinished_ = true;
        return request;
    }
    // Captures the request and the file but not this, so the read can finish after Resources is
    // gone or the caller has dropped the request. The disk read happens outside the lock, which
    // keeps PollAsync from waiting on it.
    auto read = [request, file = *file] {
        auto bytes = ReadWholeFile(file, request->path_);
        std::lock_guard lock(request->mutex_);
        request->readBytes_ = std::move(bytes);
        request->readFinished_ = true;
    };
    // A pool that is shutting down refuses the task; the read then happens here.
    WorkerPool* pool = engine_.Find<WorkerPool>();
    if (!pool || !pool->Submit(read)) read();
    return request;
}

void Resources::PollAsync() {
    int64_t frame = engine_.time().frameCount;
    // A request started in frame 10 stays pending through frame 10, even if its read finished at
    // once, and is published by the first poll with a higher frame count. As bytes_ and done_ are
    // written only here, on the main thread, callers read them without the lock. A failed read
    // moves over an empty optional, so ok() stays false.
    std::erase_if(pending_, [frame](const ResourceRequestPtr& r) {
        std::lock_guard lock(r->mutex_);
        if (!r->readFinished_ || r->startFrame_ >= frame) return false;
        r->bytes_ = std::move(r->readBytes_);
        r->done_ = true;
        return true;
    });
}

TemplatePtr Resources::LoadTemplate(std::string_view path) {
    auto normal = Normalise(path);
    if (normal)
        if (auto it = templates_.find(*normal); it != templates_.end()) return it->second;
    auto file = ResolveOrLog(path, kTemplateExtensions);
    if (!file) return nullptr;
    auto bytes = ReadWholeFile(*file, path);
    if (!bytes) return nullptr;
    auto tmpl = std::make_shared<Template>();
    tmpl->path = *normal;
    std::string error;
    std::optional<nlohmann::json> root = ParseResourceJson(*bytes, &error);
    if (!root) {
        Log::Error(fmt::format("Resources: template \"{}\" is not valid JSON: {}", path, error));
        return nullptr;
    }
    tmpl->root = std::move(*root);
    // Must come before the name is filled in, because indexing a JSON array by string throws.
    if (!tmpl->root.is_object()) {
        Log::Error(fmt::format("Resources: template \"{}\" must hold one node object", path));
        return nullptr;
    }
    // The default name is the last path part: "UI/Panel" gives "Panel".
    if (!tmpl->root.contains("name")) {
        size_t slash = normal->rfind('/');
        tmpl->root["name"] = slash == std::string::npos ? *normal : normal->substr(slash + 1);
    }
    templates_[*normal] = tmpl;
    return tmpl;
}

Node* Resources::Instantiate(std::string_view path, Node* parent) {
    TemplatePtr tmpl = LoadTemplate(path);
    // LoadTemplate has already logged the reason for a null, so nothing is added here.
    return tmpl ? Instantiate(tmpl, parent) : nullptr;
}

Node* Resources::Instantiate(const TemplatePtr& tmpl, Node* parent) {
    if (!tmpl) {
        Log::Error("Resources: Instantiate of a null template");
        return nullptr;
    }
    return TemplateBuilder(*this, engine_.scene(), tmpl->path).Build(tmpl->root, parent);
}

Node* Resources::InstantiateJson(const nlohmann::json& root, Node* parent, std::string_view sourceName) {
    return TemplateBuilder(*this, engine_.scene(), sourceName).Build(root, parent);
}

nlohmann::json Resources::Snapshot(const Node& source) const {
    return TemplateBuilder::Snapshot(source);
}

Node* Resources::Clone(const Node* source, Node* parent) {
    if (!source) {
        Log::Error("Resources: Clone of a null node");
        return nullptr;
    }
    // The snapshot is complete before building starts, so parent may lie inside the source without
    // the copy including itself. The temporary name string lives until the call returns, which is
    // as long as the view of it is needed there.
    return InstantiateJson(Snapshot(*source), parent, "clone of " + source->name());
}

// Objects still held elsewhere live on, but the next load creates a new one, so edits to an old
// material no longer reach new users. Added files and pending reads are kept.
void Resources::ClearCache() {
    templates_.clear();
    textures_.clear();
    materials_.clear();
}

Resources& InstallResources(Engine& engine, fs::path root) {
    return engine.Provide(std::make_unique<Resources>(engine, std::move(root)));
}

} // namespace engine
