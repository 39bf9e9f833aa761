/*
 * Parses a .vox file into its models, scene nodes, hidden layers and palette, then flattens the
 * scene into one voxel list and turns that into a VoxelModel. ReadContents feeds ReadChunk until
 * the main chunk is used up, and both public functions start from it. ComposeVoxFile then lets
 * Compose walk the nodes and falls back to the largest single model when the walk fails, places
 * nothing or spreads too far. Coordinates stay in the file's axes, z up, until ToModel swaps them.
 */
#include "modelmaker/VoxScene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "voxel/VoxelParse.h"

namespace {

constexpr int kMaxSide = 256; // the game's grids hold at most this many cells on an axis

// Thrown from any depth of the parsing; CountVoxModels and ComposeVoxFile catch it and pass its
// text on as `error`.
struct Damaged : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A read position over borrowed bytes. `at_` never passes the end, because each read calls Need
// before it advances.
class Bytes {
public:
    explicit Bytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::size_t remaining() const { return bytes_.size() - at_; }
    void Need(std::size_t n) const {
        // Compares with what is left instead of adding to `at_`, so a huge length cannot wrap
        // around.
        if (n > remaining()) throw Damaged("the file is damaged or cut short");
    }
    std::int32_t Int() {
        Need(4);
        std::int32_t v;
        // Copied bytewise because the value may start at any offset, aligned or not.
        std::memcpy(&v, bytes_.data() + at_, 4);
        at_ += 4;
        return v;
    }
    std::string Text(std::size_t n) {
        Need(n);
        std::string s(reinterpret_cast<const char*>(bytes_.data() + at_), n);
        at_ += n;
        return s;
    }
    std::string String() {
        std::int32_t n = Int();
        // Must come before the cast, which would turn a negative length into a huge one.
        if (n < 0) throw Damaged("the file is damaged: a negative length");
        return Text(std::size_t(n));
    }
    std::map<std::string, std::string> Dict() {
        std::int32_t pairs = Int();
        // A pair takes at least 8 bytes, its two length fields, so a larger count cannot be true
        // and is refused before the loop.
        if (pairs < 0 || std::size_t(pairs) > remaining() / 8)
            throw Damaged("the file is damaged: a bad count");
        std::map<std::string, std::string> d;
        for (std::int32_t i = 0; i < pairs; ++i) {
            // The key needs its own statement: in an assignment the right side is evaluated first,
            // so reading both in one line would take the key for the value. A repeated key keeps
            // its last value.
            std::string key = String();
            d[key] = String();
        }
        return d;
    }
    // Does no check itself; callers use Need or compare with remaining() first.
    const std::uint8_t* Here() const { return bytes_.data() + at_; }
    void Skip(std::size_t n) {
        Need(n);
        at_ += n;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

struct FileModel {
    int sx = 0, sy = 0, sz = 0; // file axes, z up
    // x, y, z and colour byte, in the file's order.
    std::vector<std::array<std::uint8_t, 4>> voxels;
};

struct Node {
    enum Kind { Transform, Group, Shape } kind = Transform;
    bool hidden = false;
    int layer = -1;
    std::array<int, 9> rotation{1, 0, 0, 0, 1, 0, 0, 0, 1}; // row-major
    std::array<int, 3> translation{0, 0, 0};
    std::vector<int> children; // nodes, or for a shape its models
};

// The order of `models` matters, since shapes name them by index. `palette` stays unset when the
// file brings none.
struct FileContents {
    std::vector<FileModel> models;
    std::map<int, Node> nodes;
    std::set<int> hiddenLayers;
    std::optional<std::array<Rgba8, 256>> palette;
};

// The editor's rotation byte: which column is non-zero in rows 0 and 1, and each row's sign.
std::array<int, 9> Rotation(int bits) {
    // Byte 17 has column 1 in row 0, column 0 in row 1 and a minus on row 0, which sends (x, y, z)
    // to (-y, x, z), a quarter turn about z. Columns that repeat or exceed 2 describe no rotation
    // and give the identity.
    int c0 = bits & 3, c1 = (bits >> 2) & 3;
    if (c0 > 2 || c1 > 2 || c0 == c1) return {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // The three columns are 0, 1 and 2 in some order and add up to 3, so the last one follows from
    // the others.
    int c2 = 3 - c0 - c1;
    std::array<int, 9> r{};
    r[0 * 3 + c0] = (bits & 16) ? -1 : 1;
    r[1 * 3 + c1] = (bits & 32) ? -1 : 1;
    r[2 * 3 + c2] = (bits & 64) ? -1 : 1;
    return r;
}

void ReadChunk(Bytes& in, FileContents& out) {
    std::string id = in.Text(4);
    std::int32_t content = in.Int(), children = in.Int();
    if (content < 0 || children < 0) throw Damaged("the file is damaged: a negative chunk size");
    in.Need(std::size_t(content));
    // The body gets its own reader limited to this chunk, so a wrong length inside cannot run into
    // the next one. The outer reader moves past the content at once, so unread fields and unknown
    // chunk kinds need no handling.
    Bytes body(std::span(in.Here(), std::size_t(content)));
    in.Skip(std::size_t(content));
    if (id == "SIZE") {
        FileModel m;
        m.sx = body.Int(), m.sy = body.Int(), m.sz = body.Int();
        auto bad = [](int v) { return v < 0 || v > kMaxSide; };
        if (bad(m.sx) || bad(m.sy) || bad(m.sz))
            throw Damaged(fmt::format("a model of {} x {} x {} is past the format's {} cells", m.sx, m.sy,
                                      m.sz, kMaxSide));
        out.models.push_back(std::move(m));
    } else if (id == "XYZI") {
        std::int32_t n = body.Int();
        // Checked before the resize, so a false count cannot cause a large allocation.
        if (n < 0 || std::size_t(n) > body.remaining() / 4) throw Damaged("the file is damaged or cut short");
        if (out.models.empty()) throw Damaged("the file is damaged: voxels before a size");
        // Voxels belong to the latest SIZE chunk; a second XYZI after the same SIZE replaces the
        // first.
        auto& voxels = out.models.back().voxels;
        voxels.resize(std::size_t(n));
        if (n > 0) std::memcpy(voxels.data(), body.Here(), std::size_t(n) * 4);
    } else if (id == "RGBA") {
        body.Need(256 * 4);
        std::array<Rgba8, 256> p;
        for (int i = 0; i < 256; ++i)
            p[i] = {body.Here()[4 * i], body.Here()[4 * i + 1], body.Here()[4 * i + 2],
                    body.Here()[4 * i + 3]};
        out.palette = p;
    } else if (id == "nTRN" || id == "nGRP" || id == "nSHP") {
        int nodeId = body.Int();
        Node node;
        auto attrs = body.Dict();
        // A missing attribute reads as an empty string here and so counts as visible.
        node.hidden = attrs["_hidden"] == "1";
        if (id == "nTRN") {
            // The fields have no names, only an order, so even the reserved one must be read to
            // reach the layer and the frames.
            node.children.push_back(body.Int());
            body.Int(); // reserved
            node.layer = body.Int();
            std::int32_t frames = body.Int();
            // Only the first frame is used; later ones stay unread in the body.
            if (frames > 0) {
                auto frame = body.Dict();
                if (auto r = frame.find("_r"); r != frame.end())
                    node.rotation = Rotation(std::atoi(r->second.c_str()));
                // Numbers that do not parse leave their axis at 0.
                if (auto t = frame.find("_t"); t != frame.end())
                    std::sscanf(t->second.c_str(), "%d %d %d", &node.translation[0], &node.translation[1],
                                &node.translation[2]);
            }
        } else {
            node.kind = id == "nGRP" ? Node::Group : Node::Shape;
            std::int32_t n = body.Int();
            if (n < 0 || std::size_t(n) > body.remaining() / 4)
                throw Damaged("the file is damaged: a bad count");
            for (std::int32_t i = 0; i < n; ++i) {
                node.children.push_back(body.Int());
                // A shape's models each carry a dictionary; it is read only to reach the next
                // index.
                if (node.kind == Node::Shape) body.Dict();
            }
        }
        out.nodes[nodeId] = std::move(node);
    } else if (id == "LAYR") {
        int layer = body.Int();
        auto attrs = body.Dict();
        if (attrs["_hidden"] == "1") out.hiddenLayers.insert(layer);
    }
    // Children of a chunk are stepped over whole, as the game's reader does.
    in.Skip(std::size_t(children));
}

FileContents ReadContents(std::span<const std::uint8_t> bytes) {
    Bytes in(bytes);
    if (in.remaining() < 8 || in.Text(4) != "VOX ") throw Damaged("the file is not a voxel-editor model");
    in.Int(); // version
    if (in.Text(4) != "MAIN") throw Damaged("the file is damaged: no main chunk");
    std::int32_t content = in.Int(), children = in.Int();
    if (content < 0 || children < 0) throw Damaged("the file is damaged: a negative chunk size");
    // The main chunk's own content is skipped; everything of use lies in its children, and bytes
    // after them are ignored.
    in.Skip(std::size_t(content));
    in.Need(std::size_t(children));
    Bytes body(std::span(in.Here(), std::size_t(children)));
    FileContents out;
    while (body.remaining() > 0)
        ReadChunk(body, out);
    return out;
}

struct Placed {
    int x, y, z; // world, file axes
    std::uint8_t colour;
};

// Walks the graph from node 0; false when it cannot be composed.
bool Compose(const FileContents& file, std::vector<Placed>& out) {
    // Maps a node's coordinates to the world: rotate by `r`, then add `t`.
    struct Frame {
        std::array<int, 9> r{1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::array<int, 3> t{0, 0, 0};
    };
    // Holds the ids on the current path only. Meeting one again means a loop and fails the walk,
    // while a node shared by two parents may be visited twice because its id is erased on the way
    // out.
    std::set<int> visiting;
    std::function<bool(int, const Frame&)> visit = [&](int id, const Frame& parent) -> bool {
        auto it = file.nodes.find(id);
        if (it == file.nodes.end() || !visiting.insert(id).second) return false;
        const Node& node = it->second;
        bool ok = true;
        // Skips the whole subtree but still counts as success, so hidden parts do not force the
        // fallback by themselves.
        if (node.hidden || (node.layer >= 0 && file.hiddenLayers.contains(node.layer))) {
            // left out, as the editor hides it
        } else if (node.kind == Node::Transform) {
            Frame f;
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j) {
                    int s = 0;
                    for (int k = 0; k < 3; ++k)
                        s += parent.r[i * 3 + k] * node.rotation[k * 3 + j];
                    f.r[i * 3 + j] = s;
                }
                // The child's offset is turned by the parent first. Under a parent that maps (x,
                // y) to (-y, x), a translation of (5, 0, 0) moves the child by (0, 5, 0).
                int s = parent.t[i];
                for (int k = 0; k < 3; ++k)
                    s += parent.r[i * 3 + k] * node.translation[k];
                f.t[i] = s;
            }
            ok = node.children.size() == 1 && visit(node.children[0], f);
        } else if (node.kind == Node::Group) {
            for (int child : node.children)
                ok = ok && visit(child, parent);
        } else {
            for (int m : node.children) {
                if (m < 0 || std::size_t(m) >= file.models.size()) return false;
                const FileModel& model = file.models[std::size_t(m)];
                // The editor turns a model about its centre cell, floor(size / 2).
                int half[3] = {model.sx / 2, model.sy / 2, model.sz / 2};
                for (const auto& v : model.voxels) {
                    // Voxels outside the declared size are dropped, as in the fallback below.
                    if (v[0] >= model.sx || v[1] >= model.sy || v[2] >= model.sz) continue;
                    // A side of 5 runs from -2 to 2 and a side of 4 from -2 to 1, so an even side
                    // reaches one cell further on the negative side.
                    int local[3] = {v[0] - half[0], v[1] - half[1], v[2] - half[2]};
                    int w[3];
                    for (int i = 0; i < 3; ++i)
                        w[i] = parent.t[i] + parent.r[i * 3] * local[0] + parent.r[i * 3 + 1] * local[1] +
                               parent.r[i * 3 + 2] * local[2];
                    out.push_back({w[0], w[1], w[2], v[3]});
                }
            }
        }
        visiting.erase(id);
        return ok;
    };
    // A file without node 0 has no scene to walk and counts as not composed.
    return file.nodes.contains(0) && visit(0, Frame{});
}

// Asks the game's reader for its palette by giving it no bytes, which avoids a second table here.
// Entries stay zero if it hands none back.
std::array<Rgba8, 256> DefaultPalette() {
    VoxelParse parse;
    VoxelPalettePtr palette;
    parse.ParseExternal(std::span<const std::uint8_t>(), palette, nullptr);
    std::array<Rgba8, 256> out{};
    auto byte = [](float c) { return std::uint8_t(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); };
    for (std::size_t i = 0; i < out.size() && palette; ++i) {
        const engine::Color& c = (*palette)[i];
        out[i] = {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
    }
    return out;
}

// Game axes: x right, y up (the file's z), z away from the front (the file's y). A colour byte 0
// reads as 1, as the game's reader takes it.
VoxelModel ToModel(const std::vector<Placed>& placed, int minX, int minY, int minZ, int sx, int sy, int sz) {
    VoxelModel model(sx, sz, sy);
    // Shifts the lowest corner to 0 and swaps y with z. With minima (-5, 0, 8), a voxel at (-3, 4,
    // 10) lands on x 2, y 2, z 4.
    for (const Placed& p : placed)
        model.Set(p.x - minX, p.z - minZ, p.y - minY, std::max<std::uint8_t>(p.colour, 1));
    return model;
}

} // namespace

std::optional<int> CountVoxModels(std::span<const std::uint8_t> bytes, std::string& error) {
    try {
        // Counts the SIZE chunks, including models without voxels.
        return int(ReadContents(bytes).models.size());
    } catch (const Damaged& e) {
        error = e.what();
        return std::nullopt;
    }
}

std::optional<ComposedVox> ComposeVoxFile(std::span<const std::uint8_t> bytes, std::string& error) {
    FileContents file;
    try {
        file = ReadContents(bytes);
    } catch (const Damaged& e) {
        error = e.what();
        return std::nullopt;
    }
    ComposedVox result;
    result.models = int(file.models.size());
    std::vector<Placed> placed;
    bool composed = Compose(file, placed);
    int lo[3] = {0, 0, 0}, hi[3] = {-1, -1, -1};
    if (composed && !placed.empty()) {
        lo[0] = hi[0] = placed[0].x, lo[1] = hi[1] = placed[0].y, lo[2] = hi[2] = placed[0].z;
        for (const Placed& p : placed) {
            int v[3] = {p.x, p.y, p.z};
            for (int i = 0; i < 3; ++i)
                lo[i] = std::min(lo[i], v[i]), hi[i] = std::max(hi[i], v[i]);
        }
        // Bounds are inclusive, hence the + 1: -100 to 155 is 256 cells and still fits.
        for (int i = 0; i < 3; ++i)
            composed = composed && hi[i] - lo[i] + 1 <= kMaxSide;
    } else {
        // A scene with everything hidden ends here too and falls back to its largest model, hidden
        // or not.
        composed = false;
    }
    if (!composed) {
        // A failed walk may have placed some voxels already; they must not mix with the fallback.
        placed.clear();
        const FileModel* largest = nullptr;
        // The strict comparison keeps the first of several equally large models.
        for (const FileModel& m : file.models)
            if (!largest || m.voxels.size() > largest->voxels.size()) largest = &m;
        if (largest) {
            for (const auto& v : largest->voxels)
                if (v[0] < largest->sx && v[1] < largest->sy && v[2] < largest->sz)
                    placed.push_back({v[0], v[1], v[2], v[3]});
            lo[0] = lo[1] = lo[2] = 0;
            // The fallback keeps the model's declared box, empty margins included, while a
            // composed scene is trimmed to its voxels.
            hi[0] = largest->sx - 1, hi[1] = largest->sy - 1, hi[2] = largest->sz - 1;
        }
    }
    if (placed.empty()) {
        error = "the model has no voxels";
        return std::nullopt;
    }
    result.composed = composed;
    result.model =
        ToModel(placed, lo[0], lo[1], lo[2], hi[0] - lo[0] + 1, hi[1] - lo[1] + 1, hi[2] - lo[2] + 1);
    result.model.palette = file.palette ? *file.palette : DefaultPalette();
    return result;
}
