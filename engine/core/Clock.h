// Wall-clock time and the uniform random number, both injectable so tests can move the clock and
// fix the draws. A run owns one of each (see Engine).
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <random>
#include <string>

namespace engine {

using WallTime = std::chrono::system_clock::time_point;

class Clock {
public:
    virtual ~Clock() = default;
    virtual WallTime Now() const { return std::chrono::system_clock::now(); }
};

// A clock that stands still until a test moves it.
class FakeClock : public Clock {
public:
    explicit FakeClock(WallTime start = WallTime{} + std::chrono::hours(24 * 365 * 56)) : now_(start) {}
    WallTime Now() const override { return now_; }
    void Set(WallTime t) { now_ = t; }
    void Advance(std::chrono::milliseconds d) { now_ += d; }
    void AdvanceSeconds(double s) {
        now_ += std::chrono::duration_cast<WallTime::duration>(std::chrono::duration<double>(s));
    }

private:
    WallTime now_;
};

// Wall time as local ISO 8601 text ("2026-12-22T19:23:09") and back; Parse also reads a UTC text
// with a closing "Z". Parse returns false on bad text.
std::string FormatIsoTime(WallTime t);
bool ParseIsoTime(const std::string& text, WallTime* out);

class Random {
public:
    Random() : rng_(std::random_device{}()) {}
    explicit Random(uint32_t seed) : rng_(seed) {}
    virtual ~Random() = default;
    // Uniform in [0, 1).
    virtual float Value() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(rng_); }
    // Integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive) {
        if (maxExclusive <= minInclusive) return minInclusive;
        int span = maxExclusive - minInclusive;
        int v = static_cast<int>(Value() * static_cast<float>(span));
        return minInclusive + (v >= span ? span - 1 : v);
    }
    float Range(float minInclusive, float maxInclusive) {
        return minInclusive + (maxInclusive - minInclusive) * Value();
    }

private:
    std::mt19937 rng_;
};

// Returns the queued values in order, then 0.
class FakeRandom : public Random {
public:
    void Push(float v) { values_.push_back(v); }
    float Value() override {
        if (values_.empty()) return 0.0f;
        float v = values_.front();
        values_.pop_front();
        return v;
    }

private:
    std::deque<float> values_;
};

} // namespace engine
