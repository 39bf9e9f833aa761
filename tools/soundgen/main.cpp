// soundgen: synthesises the game's sounds into WAV files (soundgen OUTDIR).
//
// Everything is made from sines with soft envelopes, a little filtered noise for the bomb, and a
// calm chord loop for the music. The music is written into a circular buffer, so notes that ring
// past the end continue at the start and the loop has no seam to click at.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace {

constexpr int kRate = 44100;
constexpr double kTau = 6.283185307179586;

// Equal temperament, a factor of 2^(1/12) per semitone: 0 gives 440 Hz, 12 gives 880 Hz and -9
// about 261.6 Hz.
double Note(int semitonesFromA4) {
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

// Mono mixing buffer. Sounds are summed without any limit on their level, since Write scales the
// result to its peak.
struct Buffer {
    std::vector<double> s;
    bool circular = false;
    explicit Buffer(double seconds, bool loop = false)
        : s(static_cast<size_t>(seconds * kRate), 0.0), circular(loop) {}
    // Samples past the end wrap round in a circular buffer and are dropped in a plain one. In a
    // loop of 1,411,200 samples, index 1,411,205 lands on 5. A circular buffer must not be empty,
    // because the modulo needs a size above zero.
    void Add(size_t i, double v) {
        if (circular)
            s[i % s.size()] += v;
        else if (i < s.size())
            s[i] += v;
    }
};

// A bell-like tone: a few harmonics, a quick attack and an exponential decay.
void Tone(Buffer& b, double start, double freq, double length, double amp, double decay = 6.0,
          std::vector<double> harmonics = {1.0, 0.35, 0.12}) {
    size_t s0 = static_cast<size_t>(start * kRate), n = static_cast<size_t>(length * kRate);
    // The rise takes 6 ms, about 265 samples; starting at full level would click.
    double attack = 0.006 * kRate;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        // Three factors: the short rise, the exponential decay, and a straight fade that brings
        // the tone close to zero at its last sample. Without the fade, a slowly decaying tone
        // would be cut off with an audible step.
        double env = std::min(1.0, i / attack) * std::exp(-decay * t) * (1.0 - static_cast<double>(i) / n);
        double v = 0;
        // Entry h is the strength of the frequency (h + 1) × freq, so the first entry is the
        // fundamental.
        for (size_t h = 0; h < harmonics.size(); ++h)
            v += harmonics[h] * std::sin(kTau * freq * (h + 1) * t);
        b.Add(s0 + i, amp * env * v);
    }
}

// A soft pad: detuned sines with a slow rise and fall.
void Pad(Buffer& b, double start, double freq, double length, double amp) {
    size_t s0 = static_cast<size_t>(start * kRate), n = static_cast<size_t>(length * kRate);
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        double x = static_cast<double>(i) / n;
        double env = std::sin(3.14159265 * x);
        // Squaring the sine flattens both ends: the level is 0 at the start, 0.5 after a quarter,
        // 1 in the middle and back to 0.
        env *= env;
        // The second sine is 0.3 % sharp, which makes a slow beat: at 220 Hz it runs at 220.66 Hz,
        // so the sound swells about every 1.5 s.
        double v = std::sin(kTau * freq * t) + 0.5 * std::sin(kTau * freq * 1.003 * t) +
                   0.25 * std::sin(kTau * freq * 2.0 * t);
        b.Add(s0 + i, amp * env * v);
    }
}

void Noise(Buffer& b, double start, double length, double amp, double smooth, double decay) {
    // The fixed seed repeats the same random sequence on each run, so regenerating does not give a
    // different puff.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1, 1);
    size_t s0 = static_cast<size_t>(start * kRate), n = static_cast<size_t>(length * kRate);
    // The filter state starts at silence. Each step covers the share smooth of the gap to the new
    // value: at 0.08, two inputs of 1 in a row give 0.08 and then 0.1536.
    double lp = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        lp += smooth * (u(rng) - lp); // one-pole low-pass keeps it a soft puff, not a hiss
        b.Add(s0 + i, amp * lp * std::exp(-decay * t) * (1.0 - static_cast<double>(i) / n));
    }
}

// Scales the loudest sample to gain, so the amplitudes given to Tone, Pad and Noise matter only
// relative to each other within one sound. A gain of 0.5 puts the peak at 16384; above 1 it would
// leave the 16-bit range.
bool Write(const std::filesystem::path& dir, const std::string& name, const Buffer& b, double gain = 0.8) {
    // The tiny floor keeps a silent buffer from dividing by zero.
    double peak = 1e-9;
    for (double v : b.s)
        peak = std::max(peak, std::fabs(v));
    engine::AudioClip clip;
    clip.name = name;
    clip.sampleRate = kRate;
    clip.channels = 1;
    clip.samples.reserve(b.s.size());
    for (double v : b.s)
        clip.samples.push_back(static_cast<int16_t>(std::lround(v / peak * gain * 32767.0)));
    std::vector<uint8_t> bytes = engine::EncodeWav(clip);
    std::ofstream out(dir / (name + ".wav"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A stream that failed to open stays in its failed state, so this also reports a missing or
    // unwritable folder.
    return static_cast<bool>(out);
}

// A calm loop: four chords of `bar` seconds each, repeated, with a music-box arpeggio on top.
Buffer Music(double bar, int repeats, const std::vector<std::vector<int>>& chords, double amp) {
    // The length is a whole number of bars, so the end leads straight back into the first chord: 4
    // chords of 2 s, repeated 4 times, make 32 s.
    double length = bar * static_cast<double>(chords.size()) * repeats;
    Buffer b(length, true);
    for (int r = 0; r < repeats; ++r)
        for (size_t c = 0; c < chords.size(); ++c) {
            double t0 = (r * static_cast<double>(chords.size()) + static_cast<double>(c)) * bar;
            for (int semis : chords[c])
                Pad(b, t0 - bar * 0.25, Note(semis - 12), bar * 1.5, amp * 0.22);
            const std::vector<int>& ch = chords[c];
            // Positions within the chord, one for each eighth of the bar. The modulo below lets
            // chords with fewer than three notes work, but a chord must not be empty.
            int pattern[] = {0, 1, 2, 1, 0, 2, 1, 2};
            for (int k = 0; k < 8; ++k) {
                // In every second repeat the last four notes go up an octave, so the repeats are
                // not all alike.
                int semis = ch[static_cast<size_t>(pattern[k]) % ch.size()] + (k >= 4 && r % 2 ? 12 : 0);
                // Notes start every 0.25 s in a 2 s bar but ring for 1.6 s, so they overlap. The
                // last one of the 32 s loop starts at 31.75 s and rings 1.35 s into the beginning.
                Tone(b, t0 + k * bar / 8, Note(semis + 12), 1.6, amp * 0.18, 3.0, {1.0, 0.2, 0.05});
            }
        }
    return b;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: soundgen OUTDIR\n");
        return 2;
    }
    std::filesystem::path dir = argv[1];
    std::error_code ec;
    // The error code is not looked at here; if the folder is missing, the writes below fail and
    // clear ok.
    std::filesystem::create_directories(dir, ec);
    // Semitones from A4: C4 = -9, F3 = -16, G3 = -14, A3 = -12.
    std::vector<std::vector<int>> calm = {{-9, -5, -2}, {-12, -9, -5}, {-16, -12, -9}, {-14, -10, -7}};
    std::vector<std::vector<int>> bright = {{-16, -12, -9}, {-9, -5, -2}, {-14, -10, -7}, {-9, -5, -2}};
    // Combined with &=, which does not short-circuit, so one failed file does not stop the others
    // from being written.
    bool ok = true;
    ok &= Write(dir, "background", Music(2.0, 4, calm, 1.0), 0.55);       // 32 s
    ok &= Write(dir, "background_map", Music(2.0, 2, bright, 1.0), 0.55); // 16 s

    // Renders one plain, non-looping sound. What make adds beyond seconds is dropped, so the
    // lengths below are chosen together with the note starts.
    auto shot = [&](const std::string& name, double seconds, const std::function<void(Buffer&)>& make,
                    double gain) {
        Buffer b(seconds);
        make(b);
        ok &= Write(dir, name, b, gain);
    };
    shot(
        "button", 0.09,
        [](Buffer& b) {
            Tone(b, 0, Note(15), 0.09, 1, 40, {1.0, 0.1});
        },
        0.5);
    shot(
        "color", 0.22,
        [](Buffer& b) {
            Tone(b, 0, Note(19), 0.22, 1, 18, {1.0, 0.3, 0.1});
        },
        0.55);
    shot(
        "paint", 0.5,
        [](Buffer& b) {
            // Five rising notes, 0.05 s apart; the last starts at 0.2 s and its 0.3 s end with the
            // buffer.
            int up[] = {3, 7, 10, 15, 19};
            for (int i = 0; i < 5; ++i)
                Tone(b, i * 0.05, Note(up[i]), 0.3, 1, 12);
        },
        0.6);
    shot(
        "boo", 0.6,
        [](Buffer& b) {
            // Filtered noise gives the burst and a 70 Hz tone the body under it.
            Noise(b, 0, 0.6, 1.0, 0.08, 7);
            Tone(b, 0, 70, 0.5, 0.9, 6, {1.0, 0.4});
        },
        0.7);
    shot(
        "prompt", 0.45,
        [](Buffer& b) {
            Tone(b, 0, Note(12), 0.4, 1, 8);
            Tone(b, 0.12, Note(19), 0.33, 1, 8);
        },
        0.55);
    shot(
        "cheer", 1.4,
        [](Buffer& b) {
            // A rising run, then its first three notes as a chord an octave higher, then eight
            // quiet high notes cycling through 27, 31 and 35. The chord ends last, at 0.45 + 0.95
            // = 1.4 s, the full buffer.
            int arp[] = {3, 7, 10, 15};
            for (int i = 0; i < 4; ++i)
                Tone(b, i * 0.11, Note(arp[i]), 1.0, 1, 4);
            for (int i = 0; i < 3; ++i)
                Tone(b, 0.45, Note(arp[i] + 12), 0.95, 0.6, 3);
            for (int i = 0; i < 8; ++i)
                Tone(b, 0.5 + i * 0.08, Note(27 + (i % 3) * 4), 0.25, 0.25, 14);
        },
        0.65);
    shot(
        "card_button", 0.16,
        [](Buffer& b) {
            Tone(b, 0, Note(22), 0.16, 1, 26, {1.0, 0.25});
        },
        0.5);
    shot(
        "select_tile1", 0.12, [](Buffer& b) { Tone(b, 0, Note(12), 0.12, 1, 30); }, 0.5);
    shot(
        "select_tile2", 0.12, [](Buffer& b) { Tone(b, 0, Note(15), 0.12, 1, 30); }, 0.5);
    shot(
        "note", 0.3, [](Buffer& b) { Tone(b, 0, Note(7), 0.3, 1, 10); }, 0.5);
    shot(
        "tile_completion", 0.5,
        [](Buffer& b) {
            Tone(b, 0, Note(10), 0.4, 1, 9);
            Tone(b, 0.09, Note(15), 0.4, 1, 9);
        },
        0.55);
    shot(
        "popup_open", 0.2,
        [](Buffer& b) {
            // Rises from 7 to 12; popup_close plays the same two notes with the same timing in
            // reverse order.
            Tone(b, 0, Note(7), 0.15, 1, 20);
            Tone(b, 0.06, Note(12), 0.14, 1, 20);
        },
        0.45);
    shot(
        "popup_close", 0.2,
        [](Buffer& b) {
            Tone(b, 0, Note(12), 0.15, 1, 20);
            Tone(b, 0.06, Note(7), 0.14, 1, 20);
        },
        0.45);
    shot(
        "star_fly", 0.5,
        [](Buffer& b) {
            for (int i = 0; i < 6; ++i)
                Tone(b, i * 0.05, Note(19 + i * 2), 0.22, 0.8, 16);
        },
        0.5);
    shot(
        "flying_star", 0.6,
        [](Buffer& b) {
            // Steps down from 31 to 19. The last note starts at 0.36 s and would end at 0.61 s;
            // the buffer drops the final 0.01 s, where the fade is already below a twentieth.
            for (int i = 0; i < 7; ++i)
                Tone(b, i * 0.06, Note(31 - i * 2), 0.25, 0.8, 14);
        },
        0.5);
    // Files written before or after a failure stay in place; only the exit code tells that the set
    // is incomplete.
    if (!ok) {
        std::fprintf(stderr, "soundgen: could not write the sounds into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
