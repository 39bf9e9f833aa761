// AudioClip: a decoded sound, 16-bit PCM interleaved, with its name and length.
//
// Clips come from WAV bytes (PCM 8/16-bit, mono or stereo, any rate); the backend converts them
// to its output format once. Decoding refuses malformed or truncated data with a message instead
// of reading past it. Not here: compressed formats, streaming.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    std::string name;
    int sampleRate = 44100;
    int channels = 1;
    std::vector<int16_t> samples; // interleaved frames

    float length() const {
        return sampleRate > 0 && channels > 0 ? static_cast<float>(samples.size()) / channels / sampleRate
                                              : 0.0f;
    }
    // Backend data made from the samples on first play (owned by the backend's deleter).
    std::shared_ptr<void> backendData;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

// None (and *error set) when the bytes are not a PCM WAV file.
AudioClipPtr DecodeWav(std::span<const uint8_t> bytes, std::string name, std::string* error = nullptr);
// A 16-bit PCM WAV file of the clip (tools and tests).
std::vector<uint8_t> EncodeWav(const AudioClip& clip);

} // namespace engine
