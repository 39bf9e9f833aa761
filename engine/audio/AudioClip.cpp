/*
 * Converts between WAV bytes and clips of interleaved 16-bit samples. Decoding walks the RIFF
 * chunks in file order, takes the sample layout from the format chunk and returns at the first
 * data chunk; a refusal goes through Fail, which gives a null clip and an optional message.
 * Encoding writes a 44-byte header and then the samples.
 */
#include "engine/audio/AudioClip.h"

#include <cstring>

namespace engine {
namespace {

uint32_t U32(const uint8_t* p) {
    // The top byte is widened before the shift, since 0x80 or more shifted by 24 would not fit a
    // signed int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

AudioClipPtr Fail(std::string* error, const char* why) {
    if (error) *error = why;
    return nullptr;
}

} // namespace

AudioClipPtr DecodeWav(std::span<const uint8_t> b, std::string name, std::string* error) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return Fail(error, "not a RIFF/WAVE file");
    size_t pos = 12;
    int channels = 0, rate = 0, bits = 0;
    bool haveFormat = false;
    while (pos + 8 <= b.size()) {
        const uint8_t* h = b.data() + pos;
        uint32_t size = U32(h + 4);
        size_t body = pos + 8;
        // Comparing with the bytes left, rather than adding size to body, cannot overflow; the
        // loop condition keeps body within the buffer.
        if (size > b.size() - body) return Fail(error, "a chunk runs past the end of the file");
        if (std::memcmp(h, "fmt ", 4) == 0) {
            if (size < 16) return Fail(error, "format chunk too short");
            const uint8_t* f = b.data() + body;
            if (U16(f) != 1) return Fail(error, "only PCM WAV files are supported");
            channels = U16(f + 2);
            rate = static_cast<int>(U32(f + 4));
            bits = U16(f + 14);
            if (channels < 1 || channels > 2 || rate < 1000 || rate > 192000 || (bits != 8 && bits != 16))
                return Fail(error, "unsupported channel count, rate or sample size");
            haveFormat = true;
        } else if (std::memcmp(h, "data", 4) == 0) {
            if (!haveFormat) return Fail(error, "data before the format chunk");
            auto clip = std::make_shared<AudioClip>();
            clip->name = std::move(name);
            clip->sampleRate = rate;
            clip->channels = channels;
            const uint8_t* d = b.data() + body;
            size_t count = bits == 16 ? size / 2 : size;
            // Drops an incomplete last frame: 10 bytes of 16-bit stereo are 5 samples, of which 4
            // are kept.
            count -= count % static_cast<size_t>(channels);
            clip->samples.resize(count);
            // 8-bit WAV samples are unsigned around 128, so 0 becomes -32768, 128 becomes 0 and
            // 255 becomes 32512.
            for (size_t i = 0; i < count; ++i)
                clip->samples[i] = bits == 16 ? static_cast<int16_t>(U16(d + 2 * i))
                                              : static_cast<int16_t>((static_cast<int>(d[i]) - 128) << 8);
            return clip;
        }
        // Chunks are padded to even length without counting the pad byte: a size of 5 advances by
        // 6.
        pos = body + size + (size & 1);
    }
    return Fail(error, "no data chunk");
}

std::vector<uint8_t> EncodeWav(const AudioClip& clip) {
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    uint32_t dataBytes = static_cast<uint32_t>(clip.samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out the first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for
    // the data header make 36.
    u32(36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(clip.channels));
    u32(static_cast<uint32_t>(clip.sampleRate));
    u32(static_cast<uint32_t>(clip.sampleRate * clip.channels * 2));
    u16(static_cast<uint16_t>(clip.channels * 2));
    u16(16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    u32(dataBytes);
    for (int16_t s : clip.samples)
        u16(static_cast<uint16_t>(s));
    return out;
}

} // namespace engine
