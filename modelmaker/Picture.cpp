/*
 * Turns PNG or JPEG bytes into a small relief model with few colours. DecodePicture gives top-down
 * RGBA rows whatever the format, Downscale averages them to one pixel per cell, and PictureModel
 * counts the opaque colours, reduces them to a palette and raises the darker cells. Alpha links
 * the steps: averaging keeps each cell's coverage, and PictureModel later decides from it whether
 * the cell exists. Colours are compared in OKLab, while RGB is kept beside it for the averages and
 * the final palette.
 */
#include "modelmaker/Picture.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_map>

#include <fmt/format.h>

#include "engine/platform/Png.h"
#include "modelmaker/ColourSpace.h"
#include "modelmaker/LevelData.h"

namespace {

// `base` must stay the first member: JpegFail gets a pointer to it from libjpeg and casts that to
// the whole struct.
struct JpegError {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg requires error_exit not to return. The message is formatted into the struct before the
// jump, because DecodeJpeg reads it after landing.
void JpegFail(j_common_ptr info) {
    auto* e = reinterpret_cast<JpegError*>(info->err);
    info->err->format_message(info, e->message);
    std::longjmp(e->jump, 1);
}

// Decoded straight into `out`; libjpeg reports errors by a long jump, so nothing with a destructor
// lives between setjmp and the calls that may jump.
bool DecodeJpeg(std::span<const std::uint8_t> bytes, RgbaPicture& out, std::string& error) {
    jpeg_decompress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.base);
    err.base.error_exit = JpegFail;
    // setjmp gives 0 on the first pass and the 1 from JpegFail after an error, so this block runs
    // only when a later libjpeg call has failed.
    if (setjmp(err.jump)) {
        error = fmt::format("the picture is damaged: {}", err.message);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // The header alone gives the size, so the limits are applied before the pixel buffer is
    // allocated. They are the PNG limits, with the product taken in 64 bits.
    if (info.image_width > unsigned(engine::kMaxPngSide) ||
        info.image_height > unsigned(engine::kMaxPngSide) ||
        std::int64_t(info.image_width) * info.image_height > engine::kMaxPngPixels) {
        error =
            fmt::format("the picture of {} x {} pixels is too large", info.image_width, info.image_height);
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Four bytes a pixel matches RgbaPicture. The decoder fills the alpha byte with 255, so every
    // JPEG pixel counts as opaque.
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    out.width = int(info.output_width);
    out.height = int(info.output_height);
    out.rgba.resize(std::size_t(out.width) * out.height * 4);
    while (info.output_scanline < info.output_height) {
        // jpeg_read_scanlines advances output_scanline, which both places the next row and ends
        // the loop.
        JSAMPROW row = out.rgba.data() + std::size_t(info.output_scanline) * out.width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// For one axis: the source pixels each target cell covers, with their shares.
struct Tap {
    int source;
    float weight;
};
// Cell i covers the source interval from i * scale to (i + 1) * scale. From 5 pixels to 2 cells
// the scale is 2.5: cell 0 takes pixels 0, 1 and 2 with shares 0.4, 0.4 and 0.2, cell 1 takes
// pixels 2, 3 and 4 with 0.2, 0.4 and 0.4. The shares of a cell add up to 1, apart from rounding.
std::vector<std::vector<Tap>> Taps(int from, int to) {
    std::vector<std::vector<Tap>> taps(static_cast<std::size_t>(to));
    double scale = double(from) / to;
    for (int i = 0; i < to; ++i) {
        double a = i * scale, b = (i + 1) * scale;
        // The test against `from` keeps a last interval that rounds slightly too far from naming a
        // pixel past the edge.
        for (int s = int(a); s < int(std::ceil(b)) && s < from; ++s) {
            double w = std::min(b, s + 1.0) - std::max(a, double(s));
            if (w > 0) taps[std::size_t(i)].push_back({s, float(w / scale)});
        }
    }
    return taps;
}

// `weight` is the number of picture cells the colour stands for; it adds up when colours are
// merged.
struct Colour {
    Oklab lab;
    Rgba8 rgb;
    double weight = 0;
};

// Median cut in OKLab: splits the box of widest range at its weighted median until `boxes` boxes.
std::vector<Colour> MedianCut(std::vector<Colour> colours, std::size_t boxes) {
    // A half-open range of `colours`. The boxes never overlap, so sorting inside one leaves the
    // others intact.
    struct Box {
        std::size_t begin, end;
        int axis = 0;
        float range = 0;
    };
    auto measure = [&](Box& box) {
        float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
        for (std::size_t i = box.begin; i < box.end; ++i) {
            float v[3] = {colours[i].lab.L, colours[i].lab.a, colours[i].lab.b};
            for (int k = 0; k < 3; ++k)
                lo[k] = std::min(lo[k], v[k]), hi[k] = std::max(hi[k], v[k]);
        }
        // Starting below zero makes a box of equal colours end with range 0 and a valid axis.
        box.range = -1;
        for (int k = 0; k < 3; ++k)
            if (hi[k] - lo[k] > box.range) box.range = hi[k] - lo[k], box.axis = k;
    };
    std::vector<Box> list{{0, colours.size()}};
    measure(list[0]);
    while (list.size() < boxes) {
        auto widest = std::max_element(list.begin(), list.end(),
                                       [](const Box& p, const Box& q) { return p.range < q.range; });
        // Stops early when even the widest box has nothing to split, so fewer boxes than asked may
        // come back.
        if (widest->range <= 0 || widest->end - widest->begin < 2) break;
        Box box = *widest;
        auto key = [axis = box.axis](const Colour& c) {
            return axis == 0 ? c.lab.L : axis == 1 ? c.lab.a : c.lab.b;
        };
        std::sort(colours.begin() + long(box.begin), colours.begin() + long(box.end),
                  [&](const Colour& p, const Colour& q) { return key(p) < key(q); });
        double total = 0, run = 0;
        for (std::size_t i = box.begin; i < box.end; ++i)
            total += colours[i].weight;
        // Cuts after the colour at which the running weight reaches half. Weights 1, 1, 6, 2 total
        // 10: the sum runs 1, 2, 8, so the cut falls after the third colour. The loop stops one
        // short of the end, which leaves at least one colour in the upper box even when the last
        // colour holds most of the weight.
        std::size_t cut = box.begin + 1;
        for (std::size_t i = box.begin; i + 1 < box.end; ++i) {
            run += colours[i].weight;
            cut = i + 1;
            if (run >= total / 2) break;
        }
        Box low{box.begin, cut}, high{cut, box.end};
        measure(low), measure(high);
        *widest = low;
        // push_back may move the list and invalidate `widest`, so the lower half is stored through
        // it first.
        list.push_back(high);
    }
    std::vector<Colour> out;
    for (const Box& box : list) {
        // The mean is taken in RGB by weight. A box holds at least one counted colour, so `w` is
        // above zero.
        double w = 0, r = 0, g = 0, b = 0;
        for (std::size_t i = box.begin; i < box.end; ++i) {
            const Colour& c = colours[i];
            w += c.weight, r += c.rgb.r * c.weight, g += c.rgb.g * c.weight, b += c.rgb.b * c.weight;
        }
        Rgba8 mean{std::uint8_t(std::lround(r / w)), std::uint8_t(std::lround(g / w)),
                   std::uint8_t(std::lround(b / w)), 255};
        // OKLab is computed from the rounded mean, so that both forms describe the same colour.
        out.push_back({ToOklab(mean), mean, w});
    }
    return out;
}

// Below this OKLab distance (about a just noticeable difference) two colours count as one.
constexpr float kNearIdentical = 2.0f;

// Merges the closest pair while more than `keep` remain or the closest two are near-identical; the
// heavier colour survives.
void MergeClosest(std::vector<Colour>& colours, std::size_t keep) {
    // Every merge searches all pairs again, which stays affordable because PictureModel first cuts
    // a long colour list to kCutBoxes.
    while (colours.size() > 1) {
        std::size_t bi = 0, bj = 1;
        float best = std::numeric_limits<float>::max();
        for (std::size_t i = 0; i < colours.size(); ++i)
            for (std::size_t j = i + 1; j < colours.size(); ++j)
                if (float d = ColourDistance(colours[i].lab, colours[j].lab); d < best)
                    best = d, bi = i, bj = j;
        // Both conditions must hold to stop. With `keep` 19, a list of 30 shrinks however far
        // apart its colours are, and at 19 a closest pair at distance 1.5 is still merged.
        if (colours.size() <= keep && best >= kNearIdentical) break;
        // The heavier colour moves to the lower index, which erasing the higher one does not
        // shift. On equal weights the earlier colour stays.
        if (colours[bj].weight > colours[bi].weight) std::swap(colours[bi], colours[bj]);
        colours[bi].weight += colours[bj].weight;
        colours.erase(colours.begin() + long(bj));
    }
}

// Well above the final number of colours, so that small distinct features survive the cut and
// MergeClosest makes the last choice.
constexpr int kCutBoxes = 64;

} // namespace

std::optional<RgbaPicture> DecodePicture(std::span<const std::uint8_t> bytes, std::string& error) {
    RgbaPicture out;
    constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G'};
    if (bytes.size() >= 4 && std::equal(kPng, kPng + 4, bytes.begin())) {
        auto png =
            engine::DecodePng(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        if (!png) {
            error = "the picture is damaged or cut short";
            return std::nullopt;
        }
        out.width = png->width, out.height = png->height;
        out.rgba.resize(png->rgba.size());
        // DecodePng's rows are turned over to match the top-down order. With a height of 3, output
        // row 0 is copied from source row 2.
        std::size_t row = std::size_t(out.width) * 4;
        for (int y = 0; y < out.height; ++y)
            std::copy_n(png->rgba.data() + std::size_t(out.height - 1 - y) * row, row,
                        out.rgba.data() + y * row);
        return out;
    }
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
        if (!DecodeJpeg(bytes, out, error)) return std::nullopt;
        return out;
    }
    error = "the file is not a PNG or JPEG picture";
    return std::nullopt;
}

RgbaPicture Downscale(const RgbaPicture& picture, int side) {
    int longer = std::max(picture.width, picture.height);
    if (longer <= side || side <= 0) return picture;
    // The shorter side scales by the same ratio but never vanishes: 2000 x 5 at side 128 gives
    // 0.32, which rounds to 0 and is raised to 1.
    int w = std::max(1, int(std::lround(double(picture.width) * side / longer)));
    int h = std::max(1, int(std::lround(double(picture.height) * side / longer)));
    // The average is done one axis at a time: rows are narrowed first, then summed downwards. The
    // shares multiply, so each pixel counts by the area it covers.
    auto across = Taps(picture.width, w), down = Taps(picture.height, h);
    // Premultiplied sums, so transparent pixels lend their share of emptiness but not their colour.
    std::vector<std::array<float, 4>> rows(std::size_t(w) * picture.height);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < w; ++x) {
            std::array<float, 4> sum{};
            for (const Tap& t : across[std::size_t(x)]) {
                const std::uint8_t* p = &picture.rgba[(std::size_t(y) * picture.width + t.source) * 4];
                float a = p[3] / 255.0f * t.weight;
                sum[0] += p[0] * a, sum[1] += p[1] * a, sum[2] += p[2] * a, sum[3] += a;
            }
            rows[std::size_t(y) * w + x] = sum;
        }
    RgbaPicture out{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 4)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::array<float, 4> sum{};
            for (const Tap& t : down[std::size_t(y)])
                for (int k = 0; k < 4; ++k)
                    sum[std::size_t(k)] += rows[std::size_t(t.source) * w + x][std::size_t(k)] * t.weight;
            std::uint8_t* q = &out.rgba[(std::size_t(y) * w + x) * 4];
            // Dividing by the summed alpha undoes the premultiplication. An opaque pixel of red
            // 200 averaged with a transparent one gives the sums 100 and 0.5, so red is 200 again
            // and alpha rounds to 128, just enough for PictureModel to keep the cell. With no
            // alpha at all the colour is set to 0 to avoid dividing by zero.
            for (int k = 0; k < 3; ++k)
                q[k] = sum[3] > 0
                           ? std::uint8_t(std::clamp(std::lround(sum[std::size_t(k)] / sum[3]), 0L, 255L))
                           : 0;
            q[3] = std::uint8_t(std::clamp(std::lround(sum[3] * 255.0f), 0L, 255L));
        }
    return out;
}

std::optional<VoxelModel> PictureModel(const RgbaPicture& scaled, int maxColours, std::string& error) {
    auto opaque = [&](std::size_t i) { return scaled.rgba[i * 4 + 3] >= 128; };
    auto key = [&](std::size_t i) {
        const std::uint8_t* p = &scaled.rgba[i * 4];
        return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    };
    std::size_t cells = std::size_t(scaled.width) * scaled.height;
    // Keyed by the packed RGB without alpha, so cells that differ only in opacity share one entry.
    std::unordered_map<std::uint32_t, double> counts;
    for (std::size_t i = 0; i < cells; ++i)
        if (opaque(i)) counts[key(i)] += 1;
    if (counts.empty()) {
        error = "the picture is fully transparent";
        return std::nullopt;
    }
    std::vector<Colour> colours;
    for (auto [k, n] : counts) {
        Rgba8 c{std::uint8_t(k >> 16), std::uint8_t(k >> 8), std::uint8_t(k), 255};
        colours.push_back({ToOklab(c), c, n});
    }
    // A list that is short enough skips the cut and keeps its exact colours, though near-identical
    // ones are still merged below.
    std::vector<Colour> palette =
        colours.size() > std::size_t(maxColours) ? MedianCut(colours, kCutBoxes) : colours;
    MergeClosest(palette, std::size_t(std::max(1, maxColours)));
    // Also catches a picture whose several colours were so close that they merged into one.
    if (palette.size() < 2) {
        error = "the picture has a single colour: there is nothing to number";
        return std::nullopt;
    }

    // Each distinct colour to its nearest palette entry; the darker half of the cells rises.
    std::unordered_map<std::uint32_t, std::uint8_t> entryOf;
    // Assignment starts afresh from the final palette, so a colour may land on another entry than
    // the one its box was merged into. On a tie the lower entry wins.
    for (const Colour& c : colours) {
        std::size_t best = 0;
        float bestDistance = std::numeric_limits<float>::max();
        for (std::size_t p = 0; p < palette.size(); ++p)
            if (float d = ColourDistance(c.lab, palette[p].lab); d < bestDistance) bestDistance = d, best = p;
        // Entries start at 1 because 0 marks an empty voxel; the palette index is therefore the
        // entry minus 1.
        entryOf[(std::uint32_t(c.rgb.r) << 16) | (std::uint32_t(c.rgb.g) << 8) | c.rgb.b] =
            std::uint8_t(best + 1);
    }
    // Averages the palette's lightness, not the original colours', by cell count, because the same
    // palette values are compared with it below.
    double meanL = 0, total = 0;
    for (const Colour& c : colours) {
        meanL +=
            palette[entryOf.at((std::uint32_t(c.rgb.r) << 16) | (std::uint32_t(c.rgb.g) << 8) | c.rgb.b) - 1u]
                .lab.L *
            c.weight;
        total += c.weight;
    }
    meanL /= total;

    VoxelModel model(scaled.width, scaled.height, 3);
    for (std::size_t p = 0; p < palette.size(); ++p)
        model.palette[p] = palette[p].rgb;
    for (int row = 0; row < scaled.height; ++row)
        for (int x = 0; x < scaled.width; ++x) {
            std::size_t i = std::size_t(row) * scaled.width + x;
            if (!opaque(i)) continue;
            std::uint8_t entry = entryOf.at(key(i));
            // With a mean of 50, an entry of lightness 30 fills z 0 to 2 and one of 60 fills z 1
            // and 2. An entry exactly at the mean stays low.
            int top = palette[entry - 1u].lab.L < meanL ? 0 : 1; // z = 0 faces the viewer
            for (int z = top; z < 3; ++z)
                model.Set(x, scaled.height - 1 - row, z, entry);
        }
    return model;
}
