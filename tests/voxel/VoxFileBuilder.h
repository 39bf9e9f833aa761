// Builds model files of the voxel editor's chunk format in memory, for tests, fuzz seeds and
// benchmarks: a header, a main chunk and the child chunks added in order.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class VoxFileBuilder {
public:
    struct Voxel {
        uint8_t fx, fy, fz, color;
    };

    VoxFileBuilder& Size(int32_t fx, int32_t fy, int32_t fz) {
        std::vector<uint8_t> c;
        Int(c, fx), Int(c, fy), Int(c, fz);
        return Chunk("SIZE", c);
    }
    VoxFileBuilder& Voxels(const std::vector<Voxel>& voxels) {
        std::vector<uint8_t> c;
        Int(c, int32_t(voxels.size()));
        for (const Voxel& v : voxels)
            c.insert(c.end(), {v.fx, v.fy, v.fz, v.color});
        return Chunk("XYZI", c);
    }
    // 256 entries of r, g, b, a; entries not given are (0, 0, 0, 255).
    VoxFileBuilder& Palette(const std::vector<std::array<uint8_t, 4>>& entries) {
        std::vector<uint8_t> c;
        for (size_t i = 0; i < 256; ++i) {
            std::array<uint8_t, 4> e = i < entries.size() ? entries[i] : std::array<uint8_t, 4>{0, 0, 0, 255};
            c.insert(c.end(), e.begin(), e.end());
        }
        return Chunk("RGBA", c);
    }
    VoxFileBuilder& Chunk(const std::string& id, const std::vector<uint8_t>& content,
                          const std::vector<uint8_t>& children = {}) {
        Id(body_, id);
        Int(body_, int32_t(content.size()));
        Int(body_, int32_t(children.size()));
        body_.insert(body_.end(), content.begin(), content.end());
        body_.insert(body_.end(), children.begin(), children.end());
        return *this;
    }
    // Raw bytes appended to the children area as they are (for broken layouts).
    VoxFileBuilder& Raw(const std::vector<uint8_t>& bytes) {
        body_.insert(body_.end(), bytes.begin(), bytes.end());
        return *this;
    }

    std::vector<uint8_t> Build(int32_t version = 150) const {
        return BuildWithChildrenSize(int32_t(body_.size()), version);
    }
    std::vector<uint8_t> BuildWithChildrenSize(int32_t childrenSize, int32_t version = 150) const {
        std::vector<uint8_t> out;
        Id(out, "VOX ");
        Int(out, version);
        Id(out, "MAIN");
        Int(out, 0);
        Int(out, childrenSize);
        out.insert(out.end(), body_.begin(), body_.end());
        return out;
    }

    static void Int(std::vector<uint8_t>& out, int32_t v) {
        uint8_t b[4];
        std::memcpy(b, &v, 4);
        out.insert(out.end(), b, b + 4);
    }
    static void Id(std::vector<uint8_t>& out, const std::string& id) {
        out.insert(out.end(), id.begin(), id.begin() + 4);
    }
    static void String(std::vector<uint8_t>& out, const std::string& s) {
        Int(out, int32_t(s.size()));
        out.insert(out.end(), s.begin(), s.end());
    }
    // A dictionary of (key, value) pairs.
    static void Dict(std::vector<uint8_t>& out,
                     const std::vector<std::pair<std::string, std::string>>& pairs) {
        Int(out, int32_t(pairs.size()));
        for (const auto& [k, v] : pairs)
            String(out, k), String(out, v);
    }

private:
    std::vector<uint8_t> body_;
};
