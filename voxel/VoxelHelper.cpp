#include "voxel/VoxelHelper.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

using engine::Color;
using engine::Vec2;
using engine::Vec3;

namespace {

struct BuilderState {
    VoxelGridPtr grid;
    VoxelPalettePtr palette;
    int sizeX = 0, sizeY = 0, sizeZ = 0;
    bool caculateAO = false;
    bool isDebugAO = false;
    Color debugAOCol;
    float AOStrength = 0;
    int ao_conner[4] = {0, 1, 2, 3};
    // Neighbouring faces mostly share a colour, so the last darkening is kept.
    Color lastIn{-1, -1, -1, -1};
    Color lastOut;
};

BuilderState& State() {
    static BuilderState state;
    return state;
}

// One row of the face table: the neighbour deciding visibility, the quad, its corner order and the
// cell and axes of the ambient-occlusion test.
struct FaceRow {
    FaceType face;
    VoxelPos neighbour; // offset from the block
    VoxelPos corner;    // offset from the block
    VoxelPos up, right;
    bool reversed;
    int conner[4];
    VoxelPos aoUp, aoRight; // the AO cell is the neighbour
};

constexpr bool kLow = false;
constexpr FaceRow kFaces[6] = {
    {FaceType::Left, {-1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, kLow, {3, 2, 1, 0}, {0, 1, 0}, {0, 0, -1}},
    {FaceType::Right, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, true, {0, 1, 2, 3}, {0, 1, 0}, {0, 0, 1}},
    {FaceType::Top, {0, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, true, {0, 1, 2, 3}, {0, 0, 1}, {1, 0, 0}},
    {FaceType::Bottom,
     {0, -1, 0},
     {0, 0, 0},
     {0, 0, 1},
     {1, 0, 0},
     kLow,
     {3, 2, 1, 0},
     {0, 0, 1},
     {-1, 0, 0}},
    {FaceType::Front, {0, 0, -1}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, true, {0, 1, 2, 3}, {0, 1, 0}, {1, 0, 0}},
    {FaceType::Back, {0, 0, 1}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, kLow, {3, 2, 1, 0}, {0, 1, 0}, {-1, 0, 0}},
};

const FaceRow* RowOf(FaceType face) {
    for (const FaceRow& row : kFaces)
        if (row.face == face) return &row;
    return nullptr;
}

void RGBToHSV(Color c, float& h, float& s, float& v) {
    float mx = std::max({c.r, c.g, c.b});
    float mn = std::min({c.r, c.g, c.b});
    float d = mx - mn;
    v = mx;
    s = mx > 0 ? d / mx : 0;
    if (d <= 0) {
        h = 0;
        return;
    }
    if (mx == c.r)
        h = (c.g - c.b) / d;
    else if (mx == c.g)
        h = 2 + (c.b - c.r) / d;
    else
        h = 4 + (c.r - c.g) / d;
    h /= 6;
    if (h < 0) h += 1;
}

Color HSVToRGB(float h, float s, float v) {
    if (s <= 0) return {v, v, v, 1};
    float sector = h * 6;
    int i = int(std::floor(sector));
    float f = sector - i;
    float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (((i % 6) + 6) % 6) {
    case 0:
        return {v, t, p, 1};
    case 1:
        return {q, v, p, 1};
    case 2:
        return {p, v, t, 1};
    case 3:
        return {p, q, v, 1};
    case 4:
        return {t, p, v, 1};
    default:
        return {v, p, q, 1};
    }
}

// Makes a new sub-mesh the current one, reusing a list left from an earlier build when there is one.
template <class List>
void OpenSubMesh(List& lists, size_t index) {
    if (lists.size() <= index) lists.emplace_back();
    lists[index].clear();
}

template <class List>
void CloseOutputs(List& lists, size_t used) {
    lists.resize(used);
}

} // namespace

void VoxelHelper::setDebugInfo(bool isDebugAO, bool caculateAO, Color debugAOCol, float AOStrength) {
    BuilderState& s = State();
    s.isDebugAO = isDebugAO;
    s.caculateAO = caculateAO;
    s.debugAOCol = debugAOCol;
    s.AOStrength = AOStrength;
    s.lastIn = Color{-1, -1, -1, -1};
}

const int* VoxelHelper::ao_conner() {
    return State().ao_conner;
}

Color VoxelHelper::Darken(Color c, float strength) {
    float h, s, v;
    RGBToHSV(c, h, s, v);
    return HSVToRGB(h, s, v * (1 - strength));
}

void VoxelHelper::AO_CONNER(int leftdown, int leftup, int rightup, int rightdown) {
    int* k = State().ao_conner;
    k[0] = leftdown;
    k[1] = leftup;
    k[2] = rightup;
    k[3] = rightdown;
}

void VoxelHelper::Change_AO_CONNER(FaceType face) {
    if (face == FaceType::Bottom || face == FaceType::Left || face == FaceType::Back)
        AO_CONNER(3, 2, 1, 0);
    else
        AO_CONNER(0, 1, 2, 3);
}

bool VoxelHelper::ExistBlock(VoxelPos cell) {
    const BuilderState& s = State();
    return s.grid && s.grid->Occupied(cell.x, cell.y, cell.z);
}

bool VoxelHelper::CheckNeedBuildFace(int x, int y, int z) {
    return !ExistBlock({x, y, z});
}

void VoxelHelper::PreSetUV(std::vector<Vec2>& uvs) {
    uvs.insert(uvs.end(), 4, Vec2{0, 0});
}

void VoxelHelper::paintCol(int x, int y, int z, std::vector<Color>& colors) {
    const BuilderState& s = State();
    const VoxelBlock* block = s.grid ? s.grid->Get(x, y, z) : nullptr;
    Color c = block && s.palette ? (*s.palette)[block->colorIndex] : Color{};
    colors.insert(colors.end(), 4, c);
}

void VoxelHelper::BuildFace(VoxelPos corner, VoxelPos up, VoxelPos right, bool reversed,
                            std::vector<Vec3>& positions, std::vector<uint32_t>& indices,
                            std::vector<Vec2>& uvs) {
    auto n = uint32_t(positions.size());
    Vec3 c(float(corner.x), float(corner.y), float(corner.z));
    Vec3 u(float(up.x), float(up.y), float(up.z));
    Vec3 r(float(right.x), float(right.y), float(right.z));
    positions.push_back(c);
    positions.push_back(c + u);
    positions.push_back(c + u + r);
    positions.push_back(c + r);
    PreSetUV(uvs);
    if (reversed)
        indices.insert(indices.end(), {n, n + 1, n + 2, n + 2, n + 3, n});
    else
        indices.insert(indices.end(), {n + 1, n, n + 2, n + 3, n + 2, n});
}

void VoxelHelper::CheckArround(std::vector<Color>& colors, VoxelPos c, VoxelPos u, VoxelPos r) {
    BuilderState& s = State();
    if (!s.caculateAO || colors.size() < 4) return;
    bool left = ExistBlock(c - r), rightCell = ExistBlock(c + r);
    bool upCell = ExistBlock(c + u), down = ExistBlock(c - u);
    bool leftUp = ExistBlock(c - r + u), rightUp = ExistBlock(c + r + u);
    bool leftDown = ExistBlock(c - u - r), rightDown = ExistBlock(c - u + r);
    bool dark[4] = {left || leftDown || down, left || upCell || leftUp, upCell || rightUp || rightCell,
                    down || rightDown || rightCell};
    size_t base = colors.size() - 4;
    for (int k = 0; k < 4; ++k) {
        if (!dark[k]) continue;
        Color& v = colors[base + s.ao_conner[k]];
        if (s.isDebugAO) {
            v = s.debugAOCol;
            continue;
        }
        if (!(v == s.lastIn)) {
            s.lastIn = v;
            s.lastOut = Darken(v, s.AOStrength);
        }
        v = s.lastOut;
    }
}

namespace {

int BuildRow(const FaceRow& row, int x, int y, int z, std::vector<Vec3>& positions,
             std::vector<uint32_t>& indices, std::vector<Color>& colors, std::vector<Vec2>& uvs) {
    VoxelPos block{x, y, z};
    VoxelHelper::AO_CONNER(row.conner[0], row.conner[1], row.conner[2], row.conner[3]);
    VoxelHelper::BuildFace(block + row.corner, row.up, row.right, row.reversed, positions, indices, uvs);
    VoxelHelper::paintCol(x, y, z, colors);
    VoxelHelper::CheckArround(colors, block + row.neighbour, row.aoUp, row.aoRight);
    return 1;
}

} // namespace

int VoxelHelper::BuildBlock(int x, int y, int z, std::vector<Vec3>& positions, std::vector<uint32_t>& indices,
                            std::vector<Color>& colors, std::vector<Vec2>& uvs) {
    int faces = 0;
    for (const FaceRow& row : kFaces) {
        VoxelPos n = VoxelPos{x, y, z} + row.neighbour;
        if (CheckNeedBuildFace(n.x, n.y, n.z))
            faces += BuildRow(row, x, y, z, positions, indices, colors, uvs);
    }
    return faces;
}

int VoxelHelper::BuildBlockButOneFace(int x, int y, int z, FaceType face, std::vector<Vec3>& positions,
                                      std::vector<uint32_t>& indices, std::vector<Color>& colors,
                                      std::vector<Vec2>& uvs) {
    if (const FaceRow* row = RowOf(face)) BuildRow(*row, x, y, z, positions, indices, colors, uvs);
    return 1;
}

void VoxelHelper::BuildChunkUnlimit(const VoxelGridPtr& grid, const VoxelPalettePtr& palette,
                                    VoxelPositionLists& positions, VoxelIndexLists& indices,
                                    VoxelColorLists& colors, VoxelUVLists& uvs) {
    BuilderState& s = State();
    s.grid = grid;
    s.palette = palette;
    s.sizeX = grid ? grid->GetLength(0) : 0;
    s.sizeY = grid ? grid->GetLength(1) : 0;
    s.sizeZ = grid ? grid->GetLength(2) : 0;
    s.lastIn = Color{-1, -1, -1, -1};
    size_t current = 0;
    OpenSubMesh(positions, 0), OpenSubMesh(indices, 0), OpenSubMesh(colors, 0), OpenSubMesh(uvs, 0);
    int faceCount = 0;
    for (int y = 0; y < s.sizeY; ++y) {
        for (int x = 0; x < s.sizeX; ++x) {
            uint32_t begin = grid->Linear(x, y, 0), end = begin + uint32_t(s.sizeZ);
            for (uint32_t cell = grid->NextOccupied(begin, end); cell < end;
                 cell = grid->NextOccupied(cell + 1, end)) {
                faceCount += BuildBlock(x, y, int(cell - begin), positions[current], indices[current],
                                        colors[current], uvs[current]);
                if (faceCount >= faceMax) {
                    ++current;
                    OpenSubMesh(positions, current), OpenSubMesh(indices, current);
                    OpenSubMesh(colors, current), OpenSubMesh(uvs, current);
                    faceCount = 0;
                }
            }
        }
    }
    CloseOutputs(positions, current + 1), CloseOutputs(indices, current + 1);
    CloseOutputs(colors, current + 1), CloseOutputs(uvs, current + 1);
}

void VoxelHelper::BuildPaintingChunk(const VoxelGridPtr& grid, const VoxelPalettePtr& palette,
                                     VoxelPositionLists& positions, VoxelIndexLists& indices,
                                     VoxelColorLists& colors, VoxelUVLists& uvs) {
    BuilderState& s = State();
    s.grid = grid;
    s.palette = palette;
    s.sizeX = grid ? grid->GetLength(0) : 0;
    s.sizeY = grid ? grid->GetLength(1) : 0;
    s.sizeZ = 1;
    s.lastIn = Color{-1, -1, -1, -1};
    size_t current = 0;
    OpenSubMesh(positions, 0), OpenSubMesh(indices, 0), OpenSubMesh(colors, 0), OpenSubMesh(uvs, 0);
    int counter = 0;
    for (int y = 0; y < s.sizeY; ++y) {
        for (int x = 0; x < s.sizeX; ++x) {
            VoxelBlock* block = grid->Get(x, y, 0);
            if (!block) continue;
            BuildBlockButOneFace(x, y, 0, FaceType::Front, positions[current], indices[current],
                                 colors[current], uvs[current]);
            block->vertBeginIndex = int32_t(positions[current].size()) - 4;
            block->subMeshIndex = int32_t(current);
            if (++counter == paintingfaceMax) {
                ++current;
                OpenSubMesh(positions, current), OpenSubMesh(indices, current);
                OpenSubMesh(colors, current), OpenSubMesh(uvs, current);
                counter = 0;
            }
        }
    }
    CloseOutputs(positions, current + 1), CloseOutputs(indices, current + 1);
    CloseOutputs(colors, current + 1), CloseOutputs(uvs, current + 1);
}

void VoxelHelper::CalculateFaceUVByNumber(int number, int first, std::vector<Vec2>& uvs) {
    if (number < 0 || number > 63) engine::Log::Error("CalculateFaceUVByNumber is out of size");
    int q = number / uvNumMax;
    float u = float(number - uvNumMax * q) * uvStep;
    float v = float(q) * uvStep;
    // A vertex index outside the list is a caller's mistake that must not write past it.
    if (first < 0 || size_t(first) + 4 > uvs.size()) return;
    const int* k = State().ao_conner;
    for (int i = 0; i < 4; ++i)
        if (k[i] < 0 || k[i] > 3) return;
    uvs[first + k[0]] = Vec2{u, v};
    uvs[first + k[1]] = Vec2{u, v + uvStep};
    uvs[first + k[2]] = Vec2{u + uvStep, v + uvStep};
    uvs[first + k[3]] = Vec2{u + uvStep, v};
}
