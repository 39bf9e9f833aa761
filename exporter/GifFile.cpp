/*
 * Encodes an animated GIF through giflib into a caller's sink, and writes files by way of a
 * temporary name. The constructor sends the header and the loop block, each Frame call adds one
 * picture, and Finish closes the stream. giflib hands its output to Write, which finds the object
 * through UserData and passes the bytes to the sink. The first failure is kept in error_, which
 * ok() tests, so Frame refuses to go on after it. WriteFileSafely supplies a sink that writes to
 * disk.
 */
#include "exporter/GifFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <gif_lib.h>
#include <unistd.h>

namespace exporter {

// Does not throw on an encoder failure; callers learn of it through ok(). giflib keeps the address
// of this object, so the object must stay where it was built.
GifFile::GifFile(Sink sink, int width, int height, const std::vector<Rgb8>& palette)
    : sink_(std::move(sink)), width_(width), height_(height) {
    int code = 0;
    gif_ = EGifOpen(this, &GifFile::Write, &code);
    if (!gif_) {
        Fail("cannot start the GIF", code);
        return;
    }
    // The extension blocks used below, for looping, delay and transparency, belong to GIF89a.
    EGifSetGifVersion(gif_, true);
    // giflib wants a colour count that is a power of two, so the table always has 256 entries: a
    // shorter palette is padded with black and extra colours are ignored.
    GifColorType colours[256] = {};
    for (size_t i = 0; i < palette.size() && i < 256; ++i)
        colours[i] = {palette[i].r, palette[i].g, palette[i].b};
    ColorMapObject* map = GifMakeMapObject(256, colours);
    const int put = EGifPutScreenDesc(gif_, width, height, 8, 0, map);
    // giflib has made its own copy of the map by now, so this one is freed whether the header was
    // written or not.
    GifFreeMapObject(map);
    if (put == GIF_ERROR) {
        Fail("cannot write the GIF's header", gif_->Error);
        return;
    }
    // The loop extension: an application block "NETSCAPE2.0" with a loop count of 0 (forever).
    static const std::uint8_t kLoop[3] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, 3, kLoop) == GIF_ERROR || EGifPutExtensionTrailer(gif_) == GIF_ERROR)
        Fail("cannot write the GIF's loop", gif_->Error);
}

GifFile::~GifFile() {
    // Runs only when Finish did not. Closing can still send bytes to the sink, so whatever the
    // sink refers to must outlive this object.
    if (gif_) EGifCloseFile(gif_, nullptr);
}

int GifFile::Write(GifFileType* gif, const std::uint8_t* bytes, int count) {
    auto* self = static_cast<GifFile*>(gif->UserData);
    // Once the sink has refused bytes it is not called again, so nothing is written after a gap.
    // Returning 0 instead of the count makes giflib report the failure.
    if (self->sinkFailed_ || !self->sink_(bytes, size_t(count))) {
        self->sinkFailed_ = true;
        return 0;
    }
    return count;
}

// Only the first failure is kept, since later ones usually follow from it. A refused write is
// named as the cause in place of giflib's code.
void GifFile::Fail(const std::string& what, int code) {
    if (!error_.empty()) return;
    error_ =
        what + ": " + (sinkFailed_ ? std::string("the bytes could not be written") : GifErrorString(code));
}

bool GifFile::Frame(int left, int top, int w, int h, std::span<const std::uint8_t> pixels, int delayCs,
                    int transparent) {
    if (!ok() || !gif_) return false;
    // A frame that does not fit sets error_ too, so it ends the whole GIF and is not merely
    // skipped.
    if (w <= 0 || h <= 0 || left < 0 || top < 0 || left + w > width_ || top + h > height_ ||
        pixels.size() < size_t(w) * size_t(h)) {
        error_ = "a frame does not fit the canvas";
        return false;
    }
    GraphicsControlBlock gcb;
    // Leaves each frame on the canvas, so the next one can carry only the rectangle that changed,
    // with the transparent entry where the old pixels stay.
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.UserInputFlag = false;
    gcb.DelayTime = delayCs;
    gcb.TransparentColor = transparent;
    GifByteType ext[4];
    const size_t n = EGifGCBToExtension(&gcb, ext);
    // The control block applies to the image that follows it, so it has to come before the image
    // description.
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, int(n), ext) == GIF_ERROR ||
        EGifPutImageDesc(gif_, left, top, w, h, false, nullptr) == GIF_ERROR) {
        Fail("cannot write a frame", gif_->Error);
        return false;
    }
    for (int y = 0; y < h; ++y)
        if (EGifPutLine(gif_, const_cast<GifPixelType*>(pixels.data() + size_t(y) * w), w) == GIF_ERROR) {
            Fail("cannot write a frame", gif_->Error);
            return false;
        }
    return true;
}

bool GifFile::Finish() {
    if (!gif_) return false;
    int code = 0;
    const bool closed = EGifCloseFile(gif_, &code) == GIF_OK;
    // Cleared whether closing worked or not: the destructor then does not close it again, and a
    // second Finish returns false.
    gif_ = nullptr;
    if (!closed) Fail("cannot finish the GIF", code);
    // Returns ok() rather than the result of closing, so an earlier failed frame still counts.
    return ok();
}

bool WriteFileSafely(const std::string& path, const std::function<bool(GifFile::Sink&)>& write,
                     std::string* error) {
    namespace fs = std::filesystem;
    // For "a.gif" and process 42 this is "a.gif.part42". Lying in the same folder keeps the rename
    // within one file system, and the process number keeps two running programs apart.
    const std::string temp = path + ".part" + std::to_string(::getpid());
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    // Tells a disk error from a refusal by `write` itself; in the second case the message `write`
    // left in *error is kept.
    int writeErrno = 0;
    GifFile::Sink sink = [&](const std::uint8_t* bytes, size_t count) {
        if (std::fwrite(bytes, 1, count, file) == count) return true;
        writeErrno = errno;
        return false;
    };
    // Any GifFile made inside `write` must be gone when it returns, because the sink's file is
    // closed below.
    bool ok = write(sink);
    // fflush hands the buffered bytes to the system and fsync waits for the disk; both come before
    // the rename, so the final name never replaces an older file with unwritten data.
    if (ok && (std::fflush(file) != 0 || ::fsync(::fileno(file)) != 0)) ok = false, writeErrno = errno;
    // The file is closed in every case, but a failure here counts only if nothing failed before,
    // which keeps the first errno.
    if (std::fclose(file) != 0 && ok) ok = false, writeErrno = errno;
    std::error_code ec;
    if (ok) {
        fs::rename(temp, path, ec);
        if (!ec) return true;
        *error = "cannot write " + path + ": " + ec.message();
    } else if (writeErrno) {
        *error = "cannot write " + path + ": " + std::strerror(writeErrno);
    } else if (error->empty()) {
        *error = "cannot write " + path;
    }
    // Also reached when the rename failed. The outcome of the removal is ignored, so *error keeps
    // the real cause.
    fs::remove(temp, ec);
    return false;
}

} // namespace exporter
