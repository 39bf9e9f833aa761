// GifFile: an animated GIF written frame by frame through giflib, to a byte sink.
//
// One global palette of 256 entries, the loop extension (forever), then frames: each a rectangle
// of the canvas in palette entries, its delay in hundredths of a second and, optionally, an entry
// that stands for "unchanged" (transparent, the frame drawn over the previous one). Only the
// frame being written is held. A failed write makes every later call fail; error() says why.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "exporter/ExportFrames.h"

struct GifFileType;

namespace exporter {

class GifFile {
public:
    // The sink takes bytes in order and returns false when it could not keep them.
    using Sink = std::function<bool(const std::uint8_t* bytes, size_t count)>;
    GifFile(Sink sink, int width, int height, const std::vector<Rgb8>& palette);
    ~GifFile();
    GifFile(const GifFile&) = delete;
    GifFile& operator=(const GifFile&) = delete;

    // `pixels` holds w x h entries, rows from the top; -1 for no transparent entry.
    bool Frame(int left, int top, int w, int h, std::span<const std::uint8_t> pixels, int delayCs,
               int transparent = -1);
    // Writes the trailer; false when anything failed.
    bool Finish();
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

private:
    static int Write(GifFileType* gif, const std::uint8_t* bytes, int count);
    void Fail(const std::string& what, int code);

    Sink sink_;
    GifFileType* gif_ = nullptr;
    int width_, height_;
    bool sinkFailed_ = false;
    std::string error_;
};

// Writes a file by way of a temporary name beside it, renamed over the path only when `write`
// returned true and every byte reached the disk: a failure leaves no partial file and an earlier
// file of that name as it was. *error says why it failed.
bool WriteFileSafely(const std::string& path, const std::function<bool(GifFile::Sink&)>& write,
                     std::string* error);

} // namespace exporter
