// The sound device opening off the main thread: voices before the handover keep their time on
// the null backend, loops carry over to the device, ids stay valid, and no device means silence.
#include "app/AudioDevice.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>

#include "engine/core/Engine.h"

namespace {

// A device that records what plays on it.
class FakeDevice : public engine::AudioBackend {
public:
    // The first voice gets id 101, since next starts at 100 and is raised before use; 0 is left
    // free, as the tests read it as no voice.
    engine::VoiceId Play(const engine::AudioClipPtr& clip, float volume, bool loop) override {
        playing[++next] = {clip, volume, loop};
        return next;
    }
    void Stop(engine::VoiceId voice) override { playing.erase(voice); }
    void SetVolume(engine::VoiceId voice, float volume) override {
        if (auto it = playing.find(voice); it != playing.end()) it->second.volume = volume;
    }
    // The fake has no clock: a voice counts as playing until Stop erases it, even a one-shot.
    bool IsPlaying(engine::VoiceId voice) const override { return playing.contains(voice); }
    const char* name() const override { return "fake"; }

    struct Voice {
        engine::AudioClipPtr clip;
        float volume;
        bool loop;
    };
    std::map<engine::VoiceId, Voice> playing;
    engine::VoiceId next = 100;
};

// The opener waits until the test lets it finish, so the handover happens where the test says.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    void Release() {
        std::lock_guard lock(m);
        open = true;
        cv.notify_all();
    }
    void Wait() {
        std::unique_lock lock(m);
        // The predicate covers a Release that came before the wait, and spurious wake-ups.
        cv.wait(lock, [&] { return open; });
    }
};

// Builds a silent mono clip at 1000 samples a second, so a length of 1 second gives 1000 zero
// samples.
engine::AudioClipPtr Clip(const char* name, float seconds) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = name;
    clip->sampleRate = 1000;
    clip->channels = 1;
    clip->samples.assign(size_t(seconds * 1000), 0);
    return clip;
}

// Spins until Poll reports the handover. A test with a Gate must call Release first, since the
// opener would otherwise never return and this loop would not end.
void WaitForHandover(AudioDevice& audio) {
    while (!audio.Poll())
        std::this_thread::yield();
}

TEST(AudioDevice, LoopsStartedBeforeTheDeviceOpensCarryOverToIt) {
    engine::Engine run;
    Gate gate;
    // Borrowed pointer: the opener gives the device itself to audio, so this is read only after
    // the handover and while audio lives.
    FakeDevice* fake = nullptr;
    AudioDevice audio(run, [&]() -> std::unique_ptr<engine::AudioBackend> {
        gate.Wait();
        auto device = std::make_unique<FakeDevice>();
        fake = device.get();
        return device;
    });
    // The gate is still shut, so the three voices below are sure to start before there is a
    // device.
    EXPECT_FALSE(audio.Poll()) << "still opening";
    engine::VoiceId music = audio.Play(Clip("music", 1), 0.5f, true);
    engine::VoiceId click = audio.Play(Clip("click", 1), 1.0f, false);
    engine::VoiceId stopped = audio.Play(Clip("loop", 1), 1.0f, true);
    audio.Stop(stopped);
    ASSERT_NE(music, 0u);
    ASSERT_NE(click, 0u);
    EXPECT_TRUE(audio.IsPlaying(music) && audio.IsPlaying(click)) << "the null backend keeps their time";
    EXPECT_EQ(audio.device(), nullptr);

    gate.Release();
    WaitForHandover(audio);
    ASSERT_NE(fake, nullptr);
    ASSERT_EQ(audio.device(), fake);
    EXPECT_STREQ(audio.name(), "fake");
    ASSERT_EQ(fake->playing.size(), 1u) << "only the music carries over: one-shots end silently, stopped "
                                           "loops stay stopped";
    const FakeDevice::Voice& carried = fake->playing.begin()->second;
    EXPECT_EQ(carried.clip->name, "music");
    EXPECT_TRUE(carried.loop);
    EXPECT_FLOAT_EQ(carried.volume, 0.5f);
    EXPECT_TRUE(audio.IsPlaying(music)) << "the id from before the handover still names the music";
    EXPECT_TRUE(audio.IsPlaying(click)) << "the one-shot's silent time runs on";

    // This id was handed out before the fake existed, so the new volume showing up there proves
    // that the old id still steers the carried voice.
    audio.SetVolume(music, 0.25f);
    EXPECT_FLOAT_EQ(fake->playing.begin()->second.volume, 0.25f);
    engine::VoiceId later = audio.Play(Clip("later", 1), 1.0f, false);
    // The carried music and the new one-shot make 2; stopping the music below leaves 1.
    EXPECT_EQ(fake->playing.size(), 2u) << "new voices play on the device";
    EXPECT_NE(later, music);
    audio.Stop(music);
    EXPECT_FALSE(audio.IsPlaying(music));
    EXPECT_EQ(fake->playing.size(), 1u);
}

TEST(AudioDevice, NoDeviceKeepsTheNullBackend) {
    engine::Engine run;
    // A null result means there is no device to open. Poll must still report the end of the
    // opening, or the wait below would not finish.
    AudioDevice audio(run, []() -> std::unique_ptr<engine::AudioBackend> { return nullptr; });
    engine::VoiceId music = audio.Play(Clip("music", 1), 1.0f, true);
    WaitForHandover(audio);
    EXPECT_EQ(audio.device(), nullptr);
    EXPECT_TRUE(audio.IsPlaying(music)) << "sound falls back to silence that keeps time";
    engine::VoiceId ids[] = {audio.Play(Clip("a", 1), 1, false), audio.Play(Clip("b", 1), 1, false)};
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_EQ(audio.Play(nullptr, 1, false), 0u);
}

TEST(AudioDevice, ClosingWhileTheDeviceStillOpensWaitsForIt) {
    engine::Engine run;
    Gate gate;
    // Declared outside the inner block, like the gate, because the opener refers to both while
    // audio is being destroyed, and the check reads this one afterwards.
    bool finished = false;
    {
        AudioDevice audio(run, [&]() -> std::unique_ptr<engine::AudioBackend> {
            gate.Wait();
            finished = true;
            return std::make_unique<FakeDevice>();
        });
        // The release must come before the block ends: the destructor waits for the opener, which
        // cannot return while the gate is shut.
        gate.Release();
    }
    EXPECT_TRUE(finished) << "the opener ran to its end before the device was gone";
}

} // namespace
