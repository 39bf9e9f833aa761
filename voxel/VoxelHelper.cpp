/*
 * Turns a block grid into mesh lists: vertices, triangle indices, colours, UVs and optional
 * normals, split into sub-meshes. Two routes share one face table. The cell-by-cell functions
 * append to growing lists and read the grid, palette and occlusion settings from one static state,
 * while the bulk builders count faces first, size the lists once and write through raw pointers.
 * Occlusion settings go in before a build, and a build leaves its grid, palette and corner order
 * in the state for later calls such as the number UVs. The painting build also writes each cell's
 * sub-mesh and first vertex into its block record, which is how later edits find the cell.
 */
#include "voxel/VoxelHelper.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"

using engine::Color;
using engine::Color32;
using engine::Vec2;
using engine::Vec3;

namespace {

// The grid pointer shares ownership, so the grid of the last build stays alive until another build
// replaces it.
struct BuilderState {
    VoxelGridPtr grid;
    VoxelPalettePtr palette;
    int sizeX = 0, sizeY = 0, sizeZ = 0;
    bool caculateAO = false;
    bool isDebugAO = false;
    Color debugAOCol;
    float AOStrength = 0;
    // Entry k is the offset within a quad of the vertex that corner k affects; the corners run
    // left-down, left-up, right-up, right-down.
    int ao_conner[4] = {0, 1, 2, 3};
    // Neighbouring faces mostly share a colour, so the last darkening is kept.
    std::optional<Color32> lastIn;
    // Holds the darkened form of lastIn and depends on AOStrength too, so whoever changes the
    // strength must also reset lastIn.
    Color32 lastOut;
};

// There is one state for the whole process and no lock, so builds and the calls that rely on their
// leftovers must not overlap.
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
    // Chooses between the two index orders in BuildFace and WriteQuad, which wind opposite ways.
    bool reversed;
    // Ties the occlusion corners to the quad's vertices. For Left, AO right is -z, so the
    // left-down corner lies at high z and low y; that is corner + right, vertex 3, hence {3, 2, 1,
    // 0}.
    int conner[4];
    VoxelPos aoUp, aoRight; // the AO cell is the neighbour
};

// clang-format off
constexpr FaceRow kFaces[6] = {
    // face            neighbour    corner      up         right      reversed corners       AO up      AO right
    {FaceType::Left,   {-1, 0, 0},  {0, 0, 0},  {0, 1, 0}, {0, 0, 1}, false,   {3, 2, 1, 0}, {0, 1, 0}, {0, 0, -1}},
    {FaceType::Right,  {1, 0, 0},   {1, 0, 0},  {0, 1, 0}, {0, 0, 1}, true,    {0, 1, 2, 3}, {0, 1, 0}, {0, 0, 1}},
    {FaceType::Top,    {0, 1, 0},   {0, 1, 0},  {0, 0, 1}, {1, 0, 0}, true,    {0, 1, 2, 3}, {0, 0, 1}, {1, 0, 0}},
    {FaceType::Bottom, {0, -1, 0},  {0, 0, 0},  {0, 0, 1}, {1, 0, 0}, false,   {3, 2, 1, 0}, {0, 0, 1}, {-1, 0, 0}},
    {FaceType::Front,  {0, 0, -1},  {0, 0, 0},  {0, 1, 0}, {1, 0, 0}, true,    {0, 1, 2, 3}, {0, 1, 0}, {1, 0, 0}},
    {FaceType::Back,   {0, 0, 1},   {0, 0, 1},  {0, 1, 0}, {1, 0, 0}, false,   {3, 2, 1, 0}, {0, 1, 0}, {-1, 0, 0}},
};
// clang-format on

const FaceRow* RowOf(FaceType face) {
    // The result points into the static table, so it stays valid; a face without a row gives null,
    // which callers taking arbitrary faces must test.
    for (const FaceRow& row : kFaces)
        if (row.face == face) return &row;
    return nullptr;
}

// All three results lie in 0..1 for colours in 0..1. Hue is first measured in sixths of the circle
// from the largest channel, then scaled.
void RGBToHSV(Color c, float& h, float& s, float& v) {
    float mx = std::max({c.r, c.g, c.b});
    float mn = std::min({c.r, c.g, c.b});
    float d = mx - mn;
    v = mx;
    s = mx > 0 ? d / mx : 0;
    // A grey has no hue, and dividing by d would be a division by zero.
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
    // Reds leaning to blue come out negative and wrap round: (1, 0, 0.5) gives -0.5 / 6 = -0.083,
    // which becomes 0.917.
    if (h < 0) h += 1;
}

// The inverse of RGBToHSV, except that alpha is not carried through: the result is opaque.
Color HSVToRGB(float h, float s, float v) {
    if (s <= 0) return {v, v, v, 1};
    float sector = h * 6;
    int i = int(std::floor(sector));
    float f = sector - i;
    float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    // The double remainder brings a negative sector into 0..5 and folds hue 1 (sector 6) back onto
    // red, the same as hue 0.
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

} // namespace

// Has to run before a build, which reads these settings when it starts. The kept darkening is
// dropped because it was made with the old strength.
void VoxelHelper::setDebugInfo(bool isDebugAO, bool caculateAO, Color debugAOCol, float AOStrength) {
    BuilderState& s = State();
    s.isDebugAO = isDebugAO;
    s.caculateAO = caculateAO;
    s.debugAOCol = debugAOCol;
    s.AOStrength = AOStrength;
    s.lastIn.reset();
}

const int* VoxelHelper::ao_conner() {
    return State().ao_conner;
}

Color VoxelHelper::Darken(Color c, float strength) {
    float h, s, v;
    RGBToHSV(c, h, s, v);
    return HSVToRGB(h, s, v * (1 - strength));
}

// The order stays in force until the next call; CheckArround and CalculateFaceUVByNumber both read
// it.
void VoxelHelper::AO_CONNER(int leftdown, int leftup, int rightup, int rightdown) {
    int* k = State().ao_conner;
    k[0] = leftdown;
    k[1] = leftup;
    k[2] = rightup;
    k[3] = rightdown;
}

// Gives the same orders as the conner column of kFaces, for callers that have a face but are not
// building one. It must precede CalculateFaceUVByNumber if another face may have been built since.
void VoxelHelper::Change_AO_CONNER(FaceType face) {
    if (face == FaceType::Bottom || face == FaceType::Left || face == FaceType::Back)
        AO_CONNER(3, 2, 1, 0);
    else
        AO_CONNER(0, 1, 2, 3);
}

// A missing grid and a cell outside the grid both count as empty, so faces on the model's outer
// edge are built and get no darkening from beyond it.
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

// Adds four colours even for an empty cell, or when grid or palette is missing, so the colour list
// keeps step with the positions.
void VoxelHelper::paintCol(int x, int y, int z, std::vector<Color32>& colors) {
    const BuilderState& s = State();
    bool occupied = s.grid && s.palette && s.grid->Occupied(x, y, z);
    Color c = occupied ? (*s.palette)[s.grid->ColorIndexLinear(s.grid->Linear(x, y, z))] : Color{};
    colors.insert(colors.end(), 4, c.ToColor32());
}

// Vertices go corner, corner + up, corner + up + right, corner + right; the conner orders in
// kFaces count on this sequence.
void VoxelHelper::BuildFace(VoxelPos corner, VoxelPos faceUp, VoxelPos faceRight, bool reversed,
                            std::vector<Vec3>& positions, std::vector<uint32_t>& indices,
                            std::vector<Vec2>& uvs) {
    // Taken before the pushes, so the indices refer to the four vertices about to be added.
    auto n = uint32_t(positions.size());
    Vec3 c(float(corner.x), float(corner.y), float(corner.z));
    Vec3 u(float(faceUp.x), float(faceUp.y), float(faceUp.z));
    Vec3 r(float(faceRight.x), float(faceRight.y), float(faceRight.z));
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

// Darkens the quad added last, so paintCol must already have appended its four colours. Here c is
// the cell in front of the face, and u and r span the face's plane. A corner goes dark when either
// of the two cells beside it or the one diagonal to it is occupied.
void VoxelHelper::CheckArround(std::vector<Color32>& colors, VoxelPos c, VoxelPos u, VoxelPos r) {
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
        Color32& v = colors[base + s.ao_conner[k]];
        if (s.isDebugAO) {
            v = s.debugAOCol.ToColor32();
            continue;
        }
        // An empty lastIn equals no colour, so the first dark corner after a reset is computed
        // afresh.
        if (!(v == s.lastIn)) {
            s.lastIn = v;
            s.lastOut = Darken(Color(v), s.AOStrength).ToColor32();
        }
        v = s.lastOut;
    }
}

namespace {

// The steps depend on each other: the corner order is set before CheckArround reads it, and
// paintCol supplies the colours that CheckArround then changes.
int BuildRow(const FaceRow& row, int x, int y, int z, std::vector<Vec3>& positions,
             std::vector<uint32_t>& indices, std::vector<Color32>& colors, std::vector<Vec2>& uvs) {
    VoxelPos block{x, y, z};
    VoxelHelper::AO_CONNER(row.conner[0], row.conner[1], row.conner[2], row.conner[3]);
    VoxelHelper::BuildFace(block + row.corner, row.up, row.right, row.reversed, positions, indices, uvs);
    VoxelHelper::paintCol(x, y, z, colors);
    VoxelHelper::CheckArround(colors, block + row.neighbour, row.aoUp, row.aoRight);
    return 1;
}

} // namespace

// Tests neighbours against the grid in the state, so a build must have set it, but does not test
// the block's own cell. A block standing alone gives 6 faces: 24 vertices and 36 indices.
int VoxelHelper::BuildBlock(int x, int y, int z, std::vector<Vec3>& positions, std::vector<uint32_t>& indices,
                            std::vector<Color32>& colors, std::vector<Vec2>& uvs) {
    int faces = 0;
    for (const FaceRow& row : kFaces) {
        VoxelPos n = VoxelPos{x, y, z} + row.neighbour;
        if (CheckNeedBuildFace(n.x, n.y, n.z))
            faces += BuildRow(row, x, y, z, positions, indices, colors, uvs);
    }
    return faces;
}

// Builds just the named face, and does so without asking whether a neighbour hides it.
int VoxelHelper::BuildBlockButOneFace(int x, int y, int z, FaceType face, std::vector<Vec3>& positions,
                                      std::vector<uint32_t>& indices, std::vector<Color32>& colors,
                                      std::vector<Vec2>& uvs) {
    if (const FaceRow* row = RowOf(face)) BuildRow(*row, x, y, z, positions, indices, colors, uvs);
    return 1;
}

namespace {

// The builds below give exactly what BuildBlock and BuildBlockButOneFace give cell by cell, but
// work from the occupancy bits and write into lists sized beforehand: a first pass finds every
// block's visible faces (and so the sub-mesh sizes), the second writes them.

// Visible faces of a block are bits in the table's order (bit 0 = Left ... bit 5 = Back).
constexpr uint8_t FaceCount(uint8_t mask) {
    // Each of the six bits is added by itself: mask 17 (Left and Front) gives 2.
    return uint8_t((mask & 1) + ((mask >> 1) & 1) + ((mask >> 2) & 1) + ((mask >> 3) & 1) +
                   ((mask >> 4) & 1) + ((mask >> 5) & 1));
}

// Sizes the outputs to the given faces per sub-mesh, reusing what the lists already hold.
void SizeOutputs(const std::vector<uint32_t>& faces, VoxelPositionLists& positions, VoxelIndexLists& indices,
                 VoxelColorLists& colors, VoxelUVLists* uvs, VoxelNormalLists* normals) {
    // One list per entry of faces, even for an entry of 0, with four vertices and six indices for
    // each face.
    positions.resize(faces.size());
    indices.resize(faces.size());
    colors.resize(faces.size());
    if (uvs) uvs->resize(faces.size());
    if (normals) normals->resize(faces.size());
    for (size_t i = 0; i < faces.size(); ++i) {
        // Resizing a reused list keeps its old elements, so the builder must write every position,
        // index, colour and normal it asked for here.
        positions[i].resize(size_t(faces[i]) * 4);
        indices[i].resize(size_t(faces[i]) * 6);
        colors[i].resize(size_t(faces[i]) * 4);
        // Assigned rather than resized because the bulk builders write no UVs; old values in a
        // reused list would otherwise show through.
        if (uvs) (*uvs)[i].assign(size_t(faces[i]) * 4, Vec2{0, 0});
        if (normals) (*normals)[i].resize(size_t(faces[i]) * 4);
    }
}

// Writes one quad at vertex n of the given arrays, as BuildFace does.
inline void WriteQuad(const FaceRow& row, int x, int y, int z, uint32_t n, Vec3* p, uint32_t* idx) {
    // The pointers already stand at this quad's slots, while n is its first vertex number within
    // the sub-mesh, since indices count from the sub-mesh's start.
    Vec3 c(float(x + row.corner.x), float(y + row.corner.y), float(z + row.corner.z));
    Vec3 u(float(row.up.x), float(row.up.y), float(row.up.z));
    Vec3 r(float(row.right.x), float(row.right.y), float(row.right.z));
    p[0] = c;
    p[1] = c + u;
    p[2] = c + u + r;
    p[3] = c + r;
    if (row.reversed) {
        idx[0] = n, idx[1] = n + 1, idx[2] = n + 2, idx[3] = n + 2, idx[4] = n + 3, idx[5] = n;
    } else {
        idx[0] = n + 1, idx[1] = n, idx[2] = n + 2, idx[3] = n + 3, idx[4] = n + 2, idx[5] = n;
    }
}

// The vertex normals Mesh::RecalculateNormals gives one face of each row. A face's edges are
// whole units wherever it stands, so every face of a row gets exactly these values.
struct RowNormals {
    // Indexed by the row's place in kFaces, then by the vertex's place in the quad.
    Vec3 n[6][4];
};
// Computed once, on first use, by running the engine's own routine on a unit quad of each row, so
// the values follow any change to the table or the winding.
const RowNormals& FaceNormals() {
    static const RowNormals normals = [] {
        RowNormals r{};
        for (int f = 0; f < 6; ++f) {
            engine::Mesh quad;
            quad.vertices.resize(4);
            quad.triangles.resize(6);
            WriteQuad(kFaces[f], 0, 0, 0, 0, quad.vertices.data(), quad.triangles.data());
            quad.RecalculateNormals();
            std::copy(quad.normals.begin(), quad.normals.end(), r.n[f]);
        }
        return r;
    }();
    return normals;
}

// Writes the faces of one block straight into the sized lists, each face a constant row of the
// table, with the ambient occlusion of CheckArround.
struct FaceWriter {
    const uint64_t* bits;
    // The cell number of block (0, 0, 0), which is not 0 because the border is counted, and the
    // steps to the next x and y.
    uint32_t origin, strideX, strideY;
    bool ao;
    // The darkened colour for each palette index; filled only when ao is set.
    Color32 dark[256];
    Vec3* p = nullptr;
    uint32_t* idx = nullptr;
    Color32* col = nullptr;
    Vec3* nrm = nullptr; // null when no normals are asked for
    const RowNormals* rowNormals = nullptr;
    // The next free vertex in the open sub-mesh; it also gives the index slot, so the two cannot
    // drift apart.
    uint32_t vertex = 0;

    // Takes raw pointers, so the lists must have their final size by now; a later resize could
    // leave the pointers dangling. Numbering restarts at 0 for each sub-mesh.
    void Open(std::vector<Vec3>& positions, std::vector<uint32_t>& indices, std::vector<Color32>& colors,
              std::vector<Vec3>* normals) {
        p = positions.data(), idx = indices.data(), col = colors.data(), vertex = 0;
        nrm = normals ? normals->data() : nullptr;
    }
    // Cells within one of a block, which the grid's empty border keeps inside its storage.
    bool Exist(int x, int y, int z) const {
        // A coordinate of -1 wraps in unsigned arithmetic, and the sum wraps back to the right
        // cell: x = -1 simply subtracts one strideX.
        uint32_t c = origin + uint32_t(y) * strideY + uint32_t(x) * strideX + uint32_t(z);
        return ((bits[c >> 6] >> (c & 63)) & 1) != 0;
    }
    // F is the row in kFaces and the bit in mask. As a template argument it makes the row's
    // offsets compile-time constants in this inner loop. A face whose bit is clear writes nothing
    // and takes no vertices.
    template <int F>
    void Block(uint8_t mask, int x, int y, int z, Color32 base, uint8_t colorIndex) {
        if (!(mask & (1 << F))) return;
        constexpr FaceRow row = kFaces[F];
        // Four vertices go with six indices, so vertex 8 is the third quad and its indices start
        // at 12.
        WriteQuad(row, x, y, z, vertex, p + vertex, idx + size_t(vertex / 4) * 6);
        Color32* v = col + vertex;
        v[0] = v[1] = v[2] = v[3] = base;
        if (nrm) std::copy_n(rowNormals->n[F], 4, nrm + vertex);
        if (ao) {
            // The eight cells around the AO cell C in the face's plane.
            constexpr VoxelPos n = row.neighbour, u = row.aoUp, r = row.aoRight;
            int cx = x + n.x, cy = y + n.y, cz = z + n.z;
            bool left = Exist(cx - r.x, cy - r.y, cz - r.z);
            bool right = Exist(cx + r.x, cy + r.y, cz + r.z);
            bool up = Exist(cx + u.x, cy + u.y, cz + u.z);
            bool down = Exist(cx - u.x, cy - u.y, cz - u.z);
            bool leftUp = Exist(cx - r.x + u.x, cy - r.y + u.y, cz - r.z + u.z);
            bool rightUp = Exist(cx + r.x + u.x, cy + r.y + u.y, cz + r.z + u.z);
            bool leftDown = Exist(cx - u.x - r.x, cy - u.y - r.y, cz - u.z - r.z);
            bool rightDown = Exist(cx - u.x + r.x, cy - u.y + r.y, cz - u.z + r.z);
            // Picks by the or-ed flags, 0 or 1, instead of branching at each corner.
            const Color32 choice[2] = {base, dark[colorIndex]};
            v[row.conner[0]] = choice[left | leftDown | down];
            v[row.conner[1]] = choice[left | up | leftUp];
            v[row.conner[2]] = choice[up | rightUp | right];
            v[row.conner[3]] = choice[down | rightDown | right];
        }
        vertex += 4;
    }
};

} // namespace

namespace {

// Calls fn(start, in, open) for every run of up to 64 cells along z of every column that holds a
// block: `in` has bit i set for an occupied cell start + i, open[f] for a clear neighbour across
// face f (the table's order). The empty border answers for the cells on the grid's edge.
template <class Fn>
void ForEachColumnWord(const VoxelGrid& grid, Fn&& fn) {
    // Columns are visited by y, then x, then rising z, the grid's own cell order, which fixes the
    // order of faces in the meshes.
    const int sx = grid.sizeX(), sy = grid.sizeY(), sz = grid.sizeZ();
    const uint32_t strideX = grid.StrideX(), strideY = grid.StrideY();
    for (int y = 0; y < sy; ++y)
        for (int x = 0; x < sx; ++x) {
            uint32_t begin = grid.Linear(x, y, 0);
            for (int z0 = 0; z0 < sz; z0 += 64) {
                uint32_t start = begin + uint32_t(z0);
                int n = std::min(64, sz - z0);
                // Cuts off cells past the column's end: with sizeZ 100 the second run starts at z
                // 64 and keeps 36 bits. A full run is handled apart because shifting a 64-bit
                // value by 64 is undefined.
                uint64_t in = grid.Window(start) & (n == 64 ? ~uint64_t(0) : (uint64_t(1) << n) - 1);
                if (!in) continue;
                // Shifting the window by one stride lines each neighbour up with its cell's bit.
                // Bits past the run are not masked here, so a callback must combine open with in
                // before using it.
                const uint64_t open[6] = {~grid.Window(start - strideX), ~grid.Window(start + strideX),
                                          ~grid.Window(start + strideY), ~grid.Window(start - strideY),
                                          ~grid.Window(start - 1),       ~grid.Window(start + 1)};
                // A callback that returns false ends the whole walk, not just this column.
                if (!fn(x, y, z0, start, in, open)) return;
            }
        }
}

} // namespace

// A face counts when its cell is occupied and the cell across it is clear: two touching blocks
// give 12 - 2 = 10. No grid gives 0.
uint64_t VoxelHelper::CountVisibleFaces(const VoxelGridPtr& grid) {
    if (!grid) return 0;
    uint64_t faces = 0;
    ForEachColumnWord(*grid, [&](int, int, int, uint32_t, uint64_t in, const uint64_t* open) {
        for (int f = 0; f < 6; ++f)
            faces += VoxelGrid::PopCount(in & open[f]);
        return true;
    });
    return faces;
}

// An empty string means the model fits, and exactly modelFaceBudget faces still fit.
// BuildModelLists applies the same limit but builds nothing beyond it, so this gives callers a
// message to show beforehand.
std::string VoxelHelper::CheckFaceBudget(const VoxelGridPtr& grid) {
    uint64_t faces = CountVisibleFaces(grid);
    if (faces <= modelFaceBudget) return {};
    return fmt::format("the model shows {} faces, more than the {} the game builds", faces, modelFaceBudget);
}

// Wraps BuildModelLists with the shared state: the occlusion settings come from the last
// setDebugInfo, and grid and palette are stored so that ExistBlock and paintCol answer for this
// model afterwards.
void VoxelHelper::BuildChunkUnlimit(const VoxelGridPtr& grid, const VoxelPalettePtr& palette,
                                    VoxelPositionLists& positions, VoxelIndexLists& indices,
                                    VoxelColorLists& colors, VoxelUVLists& uvs, VoxelNormalLists* normals) {
    BuilderState& s = State();
    s.grid = grid;
    s.palette = palette;
    s.sizeX = grid ? grid->GetLength(0) : 0;
    s.sizeY = grid ? grid->GetLength(1) : 0;
    s.sizeZ = grid ? grid->GetLength(2) : 0;
    // Static so that its capacity serves the next build; its contents are read again below to find
    // the last face.
    static VoxelBuildScratch visible;
    BuildModelLists(grid.get(), palette.get(), {s.caculateAO, s.isDebugAO, s.debugAOCol, s.AOStrength},
                    positions, indices, colors, &uvs, normals, visible);
    // The corner order stays as the last face built left it.
    const FaceRow* lastRow =
        visible.empty() ? nullptr : &kFaces[31 - __builtin_clz(unsigned(visible.back().mask))];
    // The highest set bit of the last mask is the last face written: mask 17 has bits 0 and 4, so
    // Front. Listed blocks have a nonzero mask, which __builtin_clz requires. With no visible
    // block the order is left alone.
    if (lastRow) AO_CONNER(lastRow->conner[0], lastRow->conner[1], lastRow->conner[2], lastRow->conner[3]);
    s.lastIn.reset();
}

// Takes its occlusion settings as an argument and leaves the shared state untouched. The caller
// owns visible, which on return lists the blocks that were written. uvs and normals may be null.
void VoxelHelper::BuildModelLists(const VoxelGrid* grid, const VoxelPalette* palette, const VoxelAO& ao,
                                  VoxelPositionLists& positions, VoxelIndexLists& indices,
                                  VoxelColorLists& colors, VoxelUVLists* uvs, VoxelNormalLists* normals,
                                  VoxelBuildScratch& visible) {
    const uint64_t* bits = grid ? grid->Bits() : nullptr;

    // Pass 1: the blocks with visible faces (packed position, faces, colour) and the sub-mesh
    // split (a new sub-mesh once 16250 faces are reached; blocks without faces change nothing).
    visible.clear();
    // Starts with one sub-mesh, so element 0 of each list exists even without a grid or a visible
    // face.
    std::vector<uint32_t> subFaces{0};
    if (grid) {
        // Whole words of a column at a time: a face shows where its neighbour's bit is clear.
        uint64_t total = 0;
        ForEachColumnWord(
            *grid, [&](int x, int y, int z0, uint32_t start, uint64_t in, const uint64_t* open) {
                // Each round clears the lowest set bit, so blocks come out by rising z and buried
                // ones are skipped without a test.
                for (uint64_t shown = in & (open[0] | open[1] | open[2] | open[3] | open[4] | open[5]); shown;
                     shown &= shown - 1) {
                    int b = std::countr_zero(shown);
                    uint8_t mask = uint8_t(((open[0] >> b) & 1) | ((open[1] >> b) & 1) << 1 |
                                           ((open[2] >> b) & 1) << 2 | ((open[3] >> b) & 1) << 3 |
                                           ((open[4] >> b) & 1) << 4 | ((open[5] >> b) & 1) << 5);
                    // Sizes stop at 256, so x and y fit in 8 bits each, with z above them: (3, 2,
                    // 70) packs to 3 + 512 + 4587520 = 4588035.
                    visible.push_back({uint32_t(x) | uint32_t(y) << 8 | uint32_t(z0 + b) << 16, mask,
                                       grid->ColorIndexLinear(start + uint32_t(b))});
                    subFaces.back() += FaceCount(mask);
                    total += FaceCount(mask);
                    // Checked after a whole block, so a block is never split between sub-meshes.
                    // One holding 16249 faces can still take a block of 6 and end at 16255 faces,
                    // 65020 vertices. Reaching the limit on the last block leaves an empty
                    // sub-mesh at the end.
                    if (subFaces.back() >= uint32_t(faceMax)) subFaces.push_back(0);
                }
                // Stops at the end of the run that passes the budget, which bounds the work and
                // memory spent on an oversized model.
                return total <= modelFaceBudget;
            });
        if (total > modelFaceBudget) {
            engine::Log::Error(fmt::format("BuildChunkUnlimit: more than {} visible faces; nothing is built",
                                           modelFaceBudget));
            // Clearing both leaves a single empty sub-mesh and gives the second pass nothing to
            // write, so no partial model comes out.
            visible.clear();
            subFaces.assign(1, 0);
        }
    }
    // Must come after the counting and before Open, which takes pointers into these lists.
    SizeOutputs(subFaces, positions, indices, colors, uvs, normals);

    FaceWriter w;
    w.rowNormals = &FaceNormals();
    w.bits = bits;
    // Without a grid the zeros here and the null bits are never used, because visible is empty.
    w.origin = grid ? grid->Linear(0, 0, 0) : 0;
    w.strideX = grid ? grid->StrideX() : 0;
    w.strideY = grid ? grid->StrideY() : 0;
    w.ao = ao.caculateAO;
    // Darkened from the stored colour, as CheckArround does.
    Color32 base[256];
    // Converts each palette entry once instead of once per face. Entries 0 to 255 are read
    // whichever the model uses, and a missing palette gives opaque black.
    for (int i = 0; i < 256; ++i)
        base[i] = palette ? (*palette)[size_t(i)].ToColor32() : Color32{0, 0, 0, 255};
    if (w.ao)
        for (int i = 0; i < 256; ++i)
            w.dark[i] =
                ao.isDebugAO ? ao.debugAOCol.ToColor32() : Darken(Color(base[i]), ao.AOStrength).ToColor32();

    // Pass 2: write the faces.
    size_t current = 0;
    uint32_t faceCount = 0;
    // Opened before the loop because the loop opens a sub-mesh only after filling the one before.
    w.Open(positions[0], indices[0], colors[0], normals ? &(*normals)[0] : nullptr);
    for (const VoxelVisibleBlock& b : visible) {
        int x = int(b.xyz & 255), y = int((b.xyz >> 8) & 255), z = int(b.xyz >> 16);
        Color32 c = base[b.colorIndex];
        // The six calls follow the table's order, as the loop in BuildBlock does, so vertices fall
        // in the same order.
        w.Block<0>(b.mask, x, y, z, c, b.colorIndex);
        w.Block<1>(b.mask, x, y, z, c, b.colorIndex);
        w.Block<2>(b.mask, x, y, z, c, b.colorIndex);
        w.Block<3>(b.mask, x, y, z, c, b.colorIndex);
        w.Block<4>(b.mask, x, y, z, c, b.colorIndex);
        w.Block<5>(b.mask, x, y, z, c, b.colorIndex);
        faceCount += FaceCount(b.mask);
        // Must stay the same test as in the first pass: the lists were sized by it, and switching
        // at another block would write past one list and leave another partly unset.
        if (faceCount >= uint32_t(faceMax)) {
            ++current;
            faceCount = 0;
            w.Open(positions[current], indices[current], colors[current],
                   normals ? &(*normals)[current] : nullptr);
        }
    }
}

// Writes one front face for each occupied cell at depth 0 and numbers the block records as it
// goes. The grid must be one cell deep, since the lists are sized from Count(), which takes in
// every depth.
void VoxelHelper::BuildPaintingChunk(const VoxelGridPtr& grid, const VoxelPalettePtr& palette,
                                     VoxelPositionLists& positions, VoxelIndexLists& indices,
                                     VoxelColorLists& colors, VoxelUVLists& uvs, VoxelNormalLists* normals) {
    BuilderState& s = State();
    s.grid = grid;
    s.palette = palette;
    s.sizeX = grid ? grid->GetLength(0) : 0;
    s.sizeY = grid ? grid->GetLength(1) : 0;
    s.sizeZ = 1;
    // Cells split into sub-meshes of 1500; a count that is a multiple of 1500 leaves an empty last one.
    uint32_t cells = grid ? grid->Count() : 0;
    // 3200 cells give sizes 1500, 1500, 200; 3000 give 1500, 1500, 0. The extra entry means the
    // switch after a full sub-mesh always has a list to move to.
    std::vector<uint32_t> subFaces(cells / paintingfaceMax + 1, uint32_t(paintingfaceMax));
    subFaces.back() = cells % paintingfaceMax;
    SizeOutputs(subFaces, positions, indices, colors, &uvs, normals);
    // By now the lists hold one empty sub-mesh, so callers need no special case for a missing
    // grid.
    if (!grid) return;
    // The ambient-occlusion cells of a one-deep grid's front faces lie at depth -1, outside it, so
    // these faces are never darkened.
    const FaceRow& front = *RowOf(FaceType::Front);
    // The pointer difference is the row's index in kFaces, the first index of the normals.
    const Vec3* frontNormals = FaceNormals().n[&front - kFaces];
    Color32 stored[256];
    for (int i = 0; i < 256; ++i)
        stored[i] = palette ? (*palette)[size_t(i)].ToColor32() : Color32{0, 0, 0, 255};
    uint32_t ordinal = 0, current = 0, vertex = 0, counter = 0;
    const int sx = s.sizeX, sy = s.sizeY;
    for (int y = 0; y < sy; ++y) {
        for (int x = 0; x < sx; ++x) {
            uint32_t cell = grid->Linear(x, y, 0);
            if (!grid->OccupiedLinear(cell)) continue;
            // A layer stores its records by rising cell number, the order of this y-then-x walk,
            // so a running count finds each one without a rank lookup. Another grid is asked for
            // its record, which is made if need be.
            VoxelBlock* block = grid->IsLayer() ? grid->LayerRecord(ordinal) : grid->GetLinear(cell);
            // Counts occupied cells only, so it must come after the skip above.
            ++ordinal;
            WriteQuad(front, x, y, 0, vertex, positions[current].data() + vertex,
                      indices[current].data() + size_t(vertex / 4) * 6);
            Color32 c = stored[block->colorIndex];
            Color32* v = colors[current].data() + vertex;
            v[0] = v[1] = v[2] = v[3] = c;
            if (normals) std::copy_n(frontNormals, 4, (*normals)[current].data() + vertex);
            // Records where the cell's quad lies. Cell 1501, counting occupied cells from 0, gets
            // sub-mesh 1 and first vertex 4. In a front layer these records belong to the model
            // grid, so both grids see the values, and a later painting build overwrites them.
            block->vertBeginIndex = int32_t(vertex);
            block->subMeshIndex = int32_t(current);
            vertex += 4;
            // Positions and indices are local to a sub-mesh, so the vertex number restarts with
            // it.
            if (++counter == uint32_t(paintingfaceMax)) {
                ++current;
                counter = 0;
                vertex = 0;
            }
        }
    }
    // Leaves the front face's order behind, as building the faces one at a time would.
    AO_CONNER(front.conner[0], front.conner[1], front.conner[2], front.conner[3]);
    s.lastIn.reset();
}

// Treats number as a tile in an atlas with uvNumMax tiles to a row: uvNumMax + 2 gives row 1,
// column 2, so u is 2 * uvStep and v is uvStep. first is the quad's first vertex within uvs, the
// vertBeginIndex a painting build stored.
void VoxelHelper::CalculateFaceUVByNumber(int number, int first, std::vector<Vec2>& uvs) {
    if (number < 0 || number > 63) engine::Log::Error("CalculateFaceUVByNumber is out of size");
    int q = number / uvNumMax;
    float u = float(number - uvNumMax * q) * uvStep;
    float v = float(q) * uvStep;
    // A vertex index outside the list is a caller's mistake that must not write past it.
    if (first < 0 || size_t(first) + 4 > uvs.size()) return;
    // Uses whatever corner order was set last, so the caller sets the face first, as
    // PaintedNumberByBlock does.
    const int* k = State().ao_conner;
    // AO_CONNER stores any four numbers it is given, and an entry outside 0..3 would reach beyond
    // the four vertices checked above.
    for (int i = 0; i < 4; ++i)
        if (k[i] < 0 || k[i] > 3) return;
    // The corners receive the tile's low u and v, then high v, then both high, then high u. In the
    // front order these are vertices 0, 1, 2 and 3.
    uvs[first + k[0]] = Vec2{u, v};
    uvs[first + k[1]] = Vec2{u, v + uvStep};
    uvs[first + k[2]] = Vec2{u + uvStep, v + uvStep};
    uvs[first + k[3]] = Vec2{u + uvStep, v};
}
