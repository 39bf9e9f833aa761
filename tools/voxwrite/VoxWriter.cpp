/*
 * Builds the .vox bytes wholly in memory, then passes them to an atomic file write. A chunk's size
 * precedes its content, so each chunk is filled in its own ByteWriter before being appended to a
 * shared children buffer, whose final length goes into the MAIN header. The scene nodes refer to
 * each other by number, so their ids must be changed together.
 */
#include "tools/voxwrite/VoxWriter.h"

#include <map>

#include "engine/platform/Files.h"

namespace {

class ByteWriter {
public:
    // The five-element array admits only four-character literals; the closing zero is not copied.
    void Id(const char (&id)[5]) { bytes.insert(bytes.end(), id, id + 4); }
    // Shifting an unsigned copy gives little-endian bytes on every host: 200 becomes C8 00 00 00,
    // and -1 becomes four FF bytes.
    void Int(std::int32_t v) {
        auto u = static_cast<std::uint32_t>(v);
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    void Byte(std::uint8_t v) { bytes.push_back(v); }
    void String(std::string_view s) {
        Int(static_cast<std::int32_t>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
    void Dict(const std::map<std::string, std::string>& dict) {
        Int(static_cast<std::int32_t>(dict.size()));
        for (const auto& [key, value] : dict) {
            String(key);
            String(value);
        }
    }
    // A leaf chunk: identifier, content size, no children.
    void Chunk(const char (&id)[5], const ByteWriter& content) {
        Id(id);
        Int(static_cast<std::int32_t>(content.bytes.size()));
        Int(0);
        bytes.insert(bytes.end(), content.bytes.begin(), content.bytes.end());
    }
    std::vector<std::uint8_t> bytes;
};

} // namespace

std::vector<std::uint8_t> WriteVox(const VoxelModel& model, std::string_view nodeName) {
    ByteWriter children;

    ByteWriter size;
    size.Int(model.SizeX());
    size.Int(model.SizeZ());
    size.Int(model.SizeY());
    children.Chunk("SIZE", size);

    ByteWriter xyzi;
    // The count comes before the cells, so the loop must skip exactly what CountFilled skips: zero
    // cells.
    xyzi.Int(static_cast<std::int32_t>(model.CountFilled()));
    for (int z = 0; z < model.SizeZ(); ++z)
        for (int y = 0; y < model.SizeY(); ++y)
            for (int x = 0; x < model.SizeX(); ++x) {
                std::uint8_t c = model.At(x, y, z);
                if (c == 0) continue;
                // Coordinates take one byte each, so no side may exceed 256 cells.
                xyzi.Byte(static_cast<std::uint8_t>(x));
                xyzi.Byte(static_cast<std::uint8_t>(z));
                xyzi.Byte(static_cast<std::uint8_t>(y));
                xyzi.Byte(c);
            }
    children.Chunk("XYZI", xyzi);

    ByteWriter root; // node 0: the scene's root transform
    root.Int(0);
    root.Dict({});
    // Child node 1, then the reserved -1, no layer (-1) and one frame.
    root.Int(1);
    root.Int(-1);
    root.Int(-1);
    root.Int(1);
    root.Dict({});
    children.Chunk("nTRN", root);

    ByteWriter group; // node 1: the root group with the one model transform
    group.Int(1);
    group.Dict({});
    group.Int(1);
    group.Int(2);
    children.Chunk("nGRP", group);

    ByteWriter transform; // node 2: the model standing on the ground, as the editor places it
    transform.Int(2);
    transform.Dict({{"_name", std::string(nodeName)}});
    transform.Int(3);
    transform.Int(-1);
    // Layer 0 is the one declared by the LAYR chunk below.
    transform.Int(0);
    transform.Int(1);
    // The translation places the model's centre, so half the height puts its base at zero: height
    // 20 gives "0 0 10", height 7 gives "0 0 3".
    transform.Dict({{"_t", "0 0 " + std::to_string(model.SizeY() / 2)}});
    children.Chunk("nTRN", transform);

    ByteWriter shape; // node 3: model 0
    shape.Int(3);
    shape.Dict({});
    shape.Int(1);
    shape.Int(0);
    shape.Dict({});
    children.Chunk("nSHP", shape);

    ByteWriter layer;
    layer.Int(0);
    layer.Dict({});
    layer.Int(-1);
    children.Chunk("LAYR", layer);

    ByteWriter rgba;
    for (const Rgba8& c : model.palette) {
        rgba.Byte(c.r);
        rgba.Byte(c.g);
        rgba.Byte(c.b);
        rgba.Byte(c.a);
    }
    children.Chunk("RGBA", rgba);

    ByteWriter file;
    file.Id("VOX ");
    file.Int(200);
    file.Id("MAIN");
    file.Int(0);
    file.Int(static_cast<std::int32_t>(children.bytes.size()));
    file.bytes.insert(file.bytes.end(), children.bytes.begin(), children.bytes.end());
    // A member of a local is not moved implicitly; without std::move the whole buffer would be
    // copied.
    return std::move(file.bytes);
}

bool SaveVox(const VoxelModel& model, std::string_view nodeName, const std::string& path) {
    std::vector<std::uint8_t> bytes = WriteVox(model, nodeName);
    // The explicit length matters because the data contains zero bytes.
    return engine::WriteFileAtomic(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}
