/*
 * Runs SoundManager against generated WAV files and an audio backend whose voices can be counted,
 * so no sound device is needed. Time moves only when a test steps the engine, which makes pooling,
 * fades and looping repeatable. The on/off preferences are read when the manager starts, so a test
 * that needs other settings stores them before its first call to Instance. A last test checks the
 * WAV encoder and decoder alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/res/Resources.h"
#include "sound/SoundManager.h"

namespace fs = std::filesystem;

namespace {

// Writes a mono clip of constant samples at 8000 per second; 0.1 seconds gives 800 samples. Only
// the length matters to the tests, as it decides when a player is finished.
void WriteClip(const fs::path& dir, const std::string& name, float seconds) {
    engine::AudioClip clip;
    clip.sampleRate = 8000;
    clip.samples.assign(static_cast<size_t>(seconds * 8000), 1000);
    auto bytes = engine::EncodeWav(clip);
    std::ofstream(dir / (name + ".wav"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Each test gets a new engine with its own preferences and clips. The manager is not touched in
// SetUp, which leaves a test free to prepare preferences first.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::path(testing::TempDir()) / ("sound-" + std::to_string(::getpid()));
        fs::create_directories(root / "Sounds");
        WriteClip(root / "Sounds", "button", 0.1f);
        WriteClip(root / "Sounds", "cheer", 1.0f);
        WriteClip(root / "Sounds", "background", 2.0f);
        engine::InstallPrefs(run, "");
        engine::InstallResources(run, root);
        // The cast is unchecked and relies on the engine's audio being a NullAudioBackend. The
        // pointer refers into run and is valid only as long as run lives.
        audio = &static_cast<engine::NullAudioBackend&>(engine::AudioOf(run));
    }
    void TearDown() override { fs::remove_all(root); }
    // Steps the engine at 60 frames a second, so 30 frames are half a second.
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            run.Frame(1.0f / 60.0f);
    }
    engine::Prefs& prefs() { return run.Get<engine::Prefs>(); }

    fs::path root;
    engine::Engine run;
    engine::NullAudioBackend* audio = nullptr;
};

TEST_F(SoundTest, StartUpBuildsTheChannelsAndLoadsTheSounds) {
    SoundManager* sm = SoundManager::Instance();
    EXPECT_NE(sm->node()->Find("[_BGM]"), nullptr);
    ASSERT_NE(sm->m_SoundRoot, nullptr);
    EXPECT_EQ(sm->m_SoundRoot->name(), "[_SOUND]");
    EXPECT_EQ(sm->m_SoundRoot->ChildCount(), 3u) << "three players made in advance";
    EXPECT_EQ(sm->m_SoundRoot->GetChild(2)->name(), "sound_2");
    EXPECT_EQ(sm->m_AudioClipsDic.size(), 3u);
    EXPECT_FALSE(sm->soundOff);
    EXPECT_TRUE(sm->ISBGMON());
}

// A repeated request in the same frame still returns true but adds no voice. One frame later the
// first 0.1 second clip is still sounding, so the second makes two.
TEST_F(SoundTest, OneButtonSoundPerFrame) {
    SoundManager* sm = SoundManager::Instance();
    EXPECT_TRUE(sm->PlaySound2D("button"));
    EXPECT_TRUE(sm->PlaySound2D("button"));
    EXPECT_EQ(audio->VoiceCount(), 1u);
    Frames(1);
    EXPECT_TRUE(sm->PlaySound2D("button"));
    EXPECT_EQ(audio->VoiceCount(), 2u) << "the next frame plays again";
    EXPECT_TRUE(sm->IsSoundPlaying("button"));
}

TEST_F(SoundTest, FinishedPlayersGoBackToThePoolAndThePoolGrows) {
    SoundManager* sm = SoundManager::Instance();
    sm->PlaySound2D("button");
    sm->PlaySound2D("cheer");
    sm->PlaySound3D("background", {1, 2, 3});
    // The name resolves to "cheer", which was already requested in this frame. If it counted, the
    // list below would hold five players and not four.
    sm->PlaySound2D(sm->GetAudioClip("button")->name == "button" ? "cheer" : "", 1); // same frame: ignored
    Frames(1);
    sm->PlaySound2D("button");
    EXPECT_EQ(sm->m_SoundSource.m_AudioSourceUsingList.size(), 4u);
    EXPECT_EQ(sm->m_SoundRoot->ChildCount(), 4u) << "a fourth player was made on demand";
    // After these frames only "cheer" (1 second) and "background" (2 seconds) are still in use,
    // and the other two players are free again.
    Frames(12); // 0.2 s: both "button" sounds are over
    EXPECT_EQ(sm->m_SoundSource.m_AudioSourceUsingList.size(), 2u);
    EXPECT_FALSE(sm->IsSoundPlaying("button"));
    EXPECT_TRUE(sm->IsSoundPlaying("cheer"));
    sm->StopAllSound();
    EXPECT_TRUE(sm->m_SoundSource.m_AudioSourceUsingList.empty());
    EXPECT_EQ(audio->VoiceCount(), 0u);
}

TEST_F(SoundTest, MutingEffectsSilencesLaterRequestsButNotPlayingOnes) {
    SoundManager* sm = SoundManager::Instance();
    sm->PlaySound2D("cheer");
    sm->CloseSound();
    // The stored value has the opposite sense of "on": 1 means muted, 0 means audible. UI_BGM
    // works the same way.
    EXPECT_EQ(prefs().GetInt("UI_SoundOff"), 1);
    Frames(1);
    EXPECT_FALSE(sm->PlaySound2D("button"));
    EXPECT_TRUE(sm->IsSoundPlaying("cheer"));
    EXPECT_EQ(audio->VoiceCount(), 1u);
    sm->OpenSound();
    EXPECT_EQ(prefs().GetInt("UI_SoundOff"), 0);
    EXPECT_TRUE(sm->PlaySound2D("button"));
}

TEST_F(SoundTest, MusicOffKeepsTheClipAndOnStartsItAgain) {
    SoundManager* sm = SoundManager::Instance();
    std::vector<bool> changes;
    sm->onBGMEnableChanged.Add([&](bool on) { changes.push_back(on); });
    ASSERT_TRUE(sm->PlayBGM("background"));
    EXPECT_TRUE(sm->IsBGMPlayingWith("background"));
    // The setting and the playback are changed by separate calls: this one belongs to the
    // preference and the listeners, DisableBGM to the music itself. The listener sees one change
    // for each switch.
    sm->SetISBGMON(false);
    sm->DisableBGM();
    EXPECT_FALSE(sm->IsBGMPlaying());
    EXPECT_EQ(prefs().GetInt("UI_BGM"), 1);
    ASSERT_NE(sm->m_BGM->clip, nullptr);
    EXPECT_EQ(sm->m_BGM->clip->name, "background");
    sm->SetISBGMON(true);
    sm->EnableBGM();
    EXPECT_TRUE(sm->IsBGMPlayingWith("background"));
    // 200 frames are about 3.3 seconds, longer than the 2 second clip, so only a looping track is
    // still playing.
    Frames(200);
    EXPECT_TRUE(sm->IsBGMPlaying()) << "the music loops";
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));
}

TEST_F(SoundTest, MusicOffAtStartUpSetsTheTrackWithoutPlayingIt) {
    // Must come before the first Instance call, because the manager takes its starting state from
    // these values.
    prefs().SetInt("UI_BGM", 1);
    prefs().SetInt("UI_SoundOff", 1);
    SoundManager* sm = SoundManager::Instance();
    EXPECT_FALSE(sm->ISBGMON());
    EXPECT_TRUE(sm->soundOff);
    // True means the track was found and set, not that it can be heard.
    EXPECT_TRUE(sm->PlayBGM("background", 0.5f));
    EXPECT_FALSE(sm->IsBGMPlaying());
    EXPECT_EQ(sm->m_BGM->clip->name, "background");
}

TEST_F(SoundTest, FadesReachTheirVolumeAndCallBack) {
    SoundManager* sm = SoundManager::Instance();
    bool in = false, out = false;
    ASSERT_TRUE(sm->PlayBGMFadeIn("background", 0.5f, 0.8f, [&] { in = true; }));
    // Ten frames are a third of the half-second fade, so the volume must lie strictly between
    // start and target. Thirty more pass its end.
    Frames(10);
    EXPECT_GT(sm->m_BGM->volume, 0.1f);
    EXPECT_LT(sm->m_BGM->volume, 0.8f);
    Frames(30);
    EXPECT_TRUE(in);
    EXPECT_FLOAT_EQ(sm->m_BGM->volume, 0.8f);
    sm->StopBGMFadeOut(0.25f, [&] { out = true; });
    // The fade-out takes 15 frames; the extra ones leave room for the callback and the stop.
    Frames(20);
    EXPECT_TRUE(out);
    EXPECT_FALSE(sm->IsBGMPlaying());
    bool immediate = false;
    sm->StopBGMFadeOut(1, [&] { immediate = true; });
    EXPECT_TRUE(immediate) << "nothing playing: the callback runs at once";
}

TEST_F(SoundTest, CrossFadeMovesToTheNewTrack) {
    SoundManager* sm = SoundManager::Instance();
    sm->PlayBGM("background");
    sm->CrossFadeBGM("cheer", 0.1f, 0.1f, 1);
    Frames(30);
    EXPECT_EQ(sm->m_BGM->clip->name, "cheer");
    EXPECT_TRUE(sm->IsBGMPlaying());
}

TEST_F(SoundTest, UnknownNamesPlayNothing) {
    SoundManager* sm = SoundManager::Instance();
    EXPECT_FALSE(sm->PlaySound2D("nope"));
    EXPECT_FALSE(sm->PlayBGM("nope"));
    EXPECT_EQ(sm->GetAudioClip(""), nullptr);
    EXPECT_EQ(audio->VoiceCount(), 0u);
}

TEST(Wav, DecodesWhatItEncodesAndRefusesBrokenFiles) {
    engine::AudioClip clip;
    clip.sampleRate = 22050;
    clip.channels = 2;
    // Includes both ends of the 16-bit range, where a scaling or sign error would show.
    clip.samples = {1, -1, 32767, -32768};
    auto bytes = engine::EncodeWav(clip);
    auto back = engine::DecodeWav(bytes, "x");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->samples, clip.samples);
    EXPECT_EQ(back->channels, 2);
    // Length counts sample frames: four samples in two channels make two.
    EXPECT_FLOAT_EQ(back->length(), 2.0f / 22050.0f);
    std::string error;
    auto cut = bytes;
    // 30 bytes end inside the header, before any sample data.
    cut.resize(30);
    EXPECT_FALSE(engine::DecodeWav(cut, "x", &error));
    EXPECT_FALSE(error.empty());
    auto lying = bytes;
    // The size is little-endian, so these bytes claim 0x7fffffff bytes where only 8 follow.
    lying[40] = 0xff, lying[41] = 0xff, lying[42] = 0xff, lying[43] = 0x7f; // data size past the end
    EXPECT_FALSE(engine::DecodeWav(lying, "x"));
    EXPECT_FALSE(engine::DecodeWav(std::vector<uint8_t>{'R', 'I', 'F', 'F'}, "x"));
}

} // namespace
