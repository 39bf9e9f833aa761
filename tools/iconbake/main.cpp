// iconbake: rasterises the game's vector icons (SVG text files) into PNGs for the resources root.
//
//   iconbake OUT_DIR SIZE icon.svg...   writes OUT_DIR/<icon>.png, SIZE × SIZE pixels
//
// Icons are drawn white on transparent so that an image's colour tints them. An icon that cannot
// be read or drawn is reported and makes the tool fail, so a broken icon breaks the build rather
// than shipping a hole.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

bool Bake(const std::filesystem::path& svg, const std::filesystem::path& png, int size) {
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(svg.c_str(), &error);
    if (!handle) {
        std::fprintf(stderr, "iconbake: %s: %s\n", svg.c_str(), error ? error->message : "unreadable");
        if (error) g_error_free(error);
        return false;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport{0, 0, double(size), double(size)};
    bool ok = rsvg_handle_render_document(handle, cr, &viewport, &error);
    if (!ok) std::fprintf(stderr, "iconbake: %s: %s\n", svg.c_str(), error ? error->message : "cannot draw");
    if (error) g_error_free(error);
    cairo_destroy(cr);
    if (ok && cairo_surface_write_to_png(surface, png.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "iconbake: cannot write %s\n", png.c_str());
        ok = false;
    }
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: iconbake OUT_DIR SIZE icon.svg...\n");
        return 2;
    }
    std::filesystem::path out = argv[1];
    int size = std::atoi(argv[2]);
    if (size <= 0 || size > 4096) {
        std::fprintf(stderr, "iconbake: bad size %s\n", argv[2]);
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    bool ok = true;
    for (int i = 3; i < argc; ++i) {
        std::filesystem::path svg = argv[i];
        ok = Bake(svg, out / (svg.stem().string() + ".png"), size) && ok;
    }
    return ok ? 0 : 1;
}
