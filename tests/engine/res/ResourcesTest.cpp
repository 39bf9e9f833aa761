/*
 * Checks how the Resources service turns a path into a file and loads it as bytes, text, JSON,
 * textures, materials or nodes. Each test writes its own files into the fixture's temp folder,
 * loads them and then reads the captured log, since a failure shows as an empty result plus an
 * error line. Further tests cover the cache, which returns the same object until it is cleared,
 * and asynchronous loads, whose results appear when a later frame runs.
 */
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include "engine/platform/Png.h"
#include "engine/platform/Threads.h"
#include "engine/res/Resources.h"
#include "tests/engine/res/ResFixture.h"

namespace engine::testing {
namespace {

using ResourcesTest = ResFixture;

TEST_F(ResourcesTest, ResolvesByExtensionOrderThenBareName) {
    Write("Config", "bare");
    Write("a/both.txt", "txt");
    Write("a/both.json", "json");
    Write("Sounds/button.wav", "wav");
    Write("2d_X/螺旋桨飞机.json", "{}");
    struct Case {
        const char* path;
        const char* file; // expected, relative to the root
    } cases[] = {
        {"Config", "Config"},      // no extension at all
        {"a/both", "a/both.json"}, // .json wins over .txt
        {"Sounds/button", "Sounds/button.wav"},
        {"Sounds/button.wav", "Sounds/button.wav"},  // given with its extension
        {"2d_X/螺旋桨飞机", "2d_X/螺旋桨飞机.json"}, // UTF-8 names
        {"./a//both", "a/both.json"},                // empty and "." parts ignored
    };
    for (const auto& c : cases) {
        auto file = res->ResolvePath(c.path);
        ASSERT_TRUE(file) << c.path;
        std::string expected = c.file;
        // Going through u8string makes the path read the bytes as UTF-8 on every platform; a plain
        // narrow string would be read in the system's code page on Windows.
        EXPECT_EQ(*file, dir.path() / std::filesystem::path(std::u8string(expected.begin(), expected.end())))
            << c.path;
    }
    EXPECT_EQ(res->LoadText("a/both"), "json");
    EXPECT_FALSE(log.HasErrors());
}

TEST_F(ResourcesTest, FolderOfTheSameNameIsNotAResource) {
    // Creates the folder UIPrefabs/Panel as a side effect. The path counts as a resource once
    // Panel.json stands beside that folder.
    Write("UIPrefabs/Panel/child.json", "{}");
    EXPECT_FALSE(res->Exists("UIPrefabs/Panel"));
    Write("UIPrefabs/Panel.json", "{}");
    EXPECT_TRUE(res->Exists("UIPrefabs/Panel"));
}

TEST_F(ResourcesTest, PathsLeavingTheRootAreRefusedWithAnErrorLine) {
    // The root is a subfolder, so that a successful escape would find a real file beside it.
    Write("outside.txt", "secret");
    Write("root/a/inside.txt", "fine");
    // A second service on the same run with a narrower root. The fixture's own service still has
    // the outer folder as its root.
    Resources inner(*run, dir.path() / "root");
    // Covers climbing out directly and through a subfolder, absolute and drive paths, backslashes,
    // and paths such as "" and "./." that name no file. "a/../../outside" goes down one level and
    // up two, ending one above the root.
    const char* paths[] = {"../outside", "a/../../outside", "/etc/passwd", "C:/x", "a\\..\\x", "", "..",
                           "./."};
    for (const char* p : paths) {
        log.Clear();
        EXPECT_FALSE(inner.ResolvePath(p)) << p;
        EXPECT_FALSE(inner.LoadText(p)) << p;
        auto errors = log.Texts(LogLevel::Error);
        // One line from ResolvePath and one from LoadText, since the log is cleared once per path.
        ASSERT_EQ(errors.size(), 2u) << p;
        EXPECT_NE(errors[0].find("refused path"), std::string::npos) << errors[0];
    }
    // Shows that the refusals come from the paths and not from a service that can load nothing.
    EXPECT_EQ(inner.LoadText("a/inside"), "fine");
}

TEST_F(ResourcesTest, MissingResourceIsOneErrorLineAndAnEmptyResult) {
    EXPECT_FALSE(res->Exists("nothing"));
    EXPECT_FALSE(log.HasErrors()) << "Exists is a question, not a failure";

    // Clears the log after checking, so each loader is held to exactly one line of its own. The
    // full text is compared, which means a loader may not add its own wording for a missing file.
    auto expectOneError = [&](const char* what) {
        auto errors = log.Texts(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u) << what;
        EXPECT_EQ(errors[0], "Resources: missing resource \"nothing\"") << what;
        log.Clear();
    };
    EXPECT_FALSE(res->LoadBytes("nothing"));
    expectOneError("LoadBytes");
    EXPECT_FALSE(res->LoadText("nothing"));
    expectOneError("LoadText");
    EXPECT_FALSE(res->LoadJson("nothing"));
    expectOneError("LoadJson");
    EXPECT_EQ(res->LoadTexture("nothing"), nullptr);
    expectOneError("LoadTexture");
    EXPECT_EQ(res->LoadMaterial("nothing"), nullptr);
    expectOneError("LoadMaterial");
    EXPECT_EQ(res->Instantiate("nothing"), nullptr);
    expectOneError("Instantiate");
    // A failed Instantiate must not leave an empty node in the scene.
    EXPECT_TRUE(run->scene().roots().empty());
}

TEST_F(ResourcesTest, BytesAreReadExactly) {
    // The length is given because the first byte is zero, where a plain C string would end. The
    // \r\n pair would be changed by a read in text mode on Windows.
    std::string bytes("\x00\xff\r\n\x01", 5);
    Write("Config", bytes);
    auto loaded = res->LoadBytes("Config");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(std::string(loaded->begin(), loaded->end()), bytes);
    Write("empty.bytes", "");
    auto empty = res->LoadBytes("empty");
    ASSERT_TRUE(empty) << "an empty file is a resource, not a missing one";
    EXPECT_TRUE(empty->empty());
}

TEST_F(ResourcesTest, JsonParseErrorNamesThePath) {
    Write("VoxelAsset.json", "{\"models\": [1, 2,}");
    EXPECT_FALSE(res->LoadJson("VoxelAsset"));
    auto errors = log.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("\"VoxelAsset\" is not valid JSON"), std::string::npos) << errors[0];

    // Comments are not part of standard JSON, so this holds the loader to accepting both kinds in
    // files written by hand.
    Write("Commented.json", "// authored by hand\n{\"a\": 1 /* one */}");
    auto ok = res->LoadJson("Commented");
    ASSERT_TRUE(ok);
    EXPECT_EQ((*ok)["a"], 1);
}

TEST_F(ResourcesTest, ListGivesResourcePathsOfAFolder) {
    Write("Sounds/button.wav", "");
    Write("Sounds/bgm.ogg", "");
    Write("Sounds/bgm.wav", ""); // same resource twice: listed once
    Write("Sounds/sub/deep.wav", "");
    // Expects sorted paths without extensions and nothing from the subfolder. An unknown folder
    // gives an empty list as well, but with an error in the log.
    EXPECT_EQ(res->List("Sounds"), (std::vector<std::string>{"Sounds/bgm", "Sounds/button"}));
    EXPECT_TRUE(res->List("NoSuchFolder").empty());
    EXPECT_TRUE(log.HasErrors());
}

TEST_F(ResourcesTest, TexturesDecodeCacheAndRejectGarbage) {
    // 2x1: red at the left, green at the right.
    const uint8_t pixels[] = {255, 0, 0, 255, 0, 255, 0, 255};
    auto png = EncodePng(2, 1, pixels);
    ASSERT_TRUE(png);
    Write("Icons/pair.png", *png);
    TexturePtr t = res->LoadTexture("Icons/pair");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), 2);
    EXPECT_EQ(t->height(), 1);
    EXPECT_EQ(t->pixels(), std::vector<uint8_t>(std::begin(pixels), std::end(pixels)));
    EXPECT_EQ(t->name, "Icons/pair");
    EXPECT_EQ(res->LoadTexture("Icons/pair"), t) << "a second load must come from the cache";

    Write("Icons/bad.png", "not a png at all");
    EXPECT_EQ(res->LoadTexture("Icons/bad"), nullptr);
    // Searches all the error lines, because the test does not fix how many a bad image causes,
    // just that one of them names the resource.
    bool named = false;
    for (const auto& e : log.Texts(LogLevel::Error))
        named |= e.find("\"Icons/bad\"") != std::string::npos;
    EXPECT_TRUE(named);
}

TEST_F(ResourcesTest, MaterialFileSetsShaderAndProperties) {
    const uint8_t pixel[] = {1, 2, 3, 4};
    Write("Tex/one.png", *EncodePng(1, 1, pixel));
    Write("Mat/paint.json", R"({"shader": "Voxel/Paint", "renderQueue": 3000,
        "floats": {"_Alpha": 0.5}, "colors": {"_Color": "#FF000080"}, "textures": {"_MainTex": "Tex/one"}})");
    MaterialPtr m = res->LoadMaterial("Mat/paint");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->shader(), "Voxel/Paint");
    EXPECT_EQ(m->renderQueue, 3000);
    EXPECT_FLOAT_EQ(m->GetFloat("_Alpha"), 0.5f);
    Color c = m->GetColor("_Color");
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    // The last two hex digits are the alpha: 80 is 128, so the value is 128 / 255, about 0.502.
    EXPECT_NEAR(c.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(m->GetTexture("_MainTex"), res->LoadTexture("Tex/one"));
    EXPECT_EQ(res->LoadMaterial("Mat/paint"), m) << "materials are shared through the cache";
    EXPECT_FALSE(log.HasErrors());
}

TEST_F(ResourcesTest, ClearCacheRereadsChangedFiles) {
    Write("T.json", R"({"name": "First"})");
    Node* a = res->Instantiate("T");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->name(), "First");
    // Overwriting the file alone changes nothing: the next Instantiate still uses the cached
    // template, and the new name appears after ClearCache.
    Write("T.json", R"({"name": "Second"})");
    EXPECT_EQ(res->Instantiate("T")->name(), "First") << "cached template";
    EXPECT_GT(res->CachedCount(), 0u);
    res->ClearCache();
    EXPECT_EQ(res->CachedCount(), 0u);
    EXPECT_EQ(res->Instantiate("T")->name(), "Second");
}

// [SECTION] asynchronous loads

TEST_F(ResourcesTest, AsyncLoadCompletesOnALaterFrameThroughTheHook) {
    Write("2d_X/m.json", R"({"1": []})");
    // Moves the run past its start, so the request is made between two ordinary frames.
    run->Frame(0.016f);
    auto req = res->LoadBytesAsync("2d_X/m");
    EXPECT_FALSE(req->isDone()) << "never done in the frame that asked, even when read at once";
    res->PollAsync();
    EXPECT_FALSE(req->isDone()) << "a poll in the same frame must not publish it";
    run->Frame(0.016f);
    ASSERT_TRUE(req->isDone());
    EXPECT_TRUE(req->ok());
    EXPECT_EQ(req->text(), R"({"1": []})");
    EXPECT_EQ(req->path(), "2d_X/m");
}

TEST_F(ResourcesTest, AsyncLoadOfAMissingResourceIsDoneAndNotOk) {
    auto req = res->LoadBytesAsync("2d_X/none");
    // The error is logged as soon as the load is asked for, while the request itself still waits
    // for the next frame to be done.
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
    EXPECT_FALSE(req->isDone());
    run->Frame(0.016f);
    EXPECT_TRUE(req->isDone());
    EXPECT_FALSE(req->ok());
    EXPECT_TRUE(req->bytes().empty());
}

TEST_F(ResourcesTest, AsyncLoadReadsOnTheWorkerPool) {
    // Has to come before the requests, so that the pool is there to take the reads. The async
    // tests above install none.
    InstallThreads(*run, 2);
    // 1 << 20 bytes are one mebibyte, and eight such reads give the workers something to do at the
    // same time.
    std::string big(1 << 20, 'x');
    Write("big.bytes", big);
    std::vector<ResourceRequestPtr> reqs;
    for (int i = 0; i < 8; ++i)
        reqs.push_back(res->LoadBytesAsync("big"));
    int frames = 0;
    auto allDone = [&] {
        for (auto& r : reqs)
            if (!r->isDone()) return false;
        return true;
    };
    // The reads run on workers: give them real time, not just frames, on a busy machine.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Frames have to keep running, since finished reads are published by them. The deadline ends
    // the loop if a read never completes, and the short sleep leaves processor time to the
    // workers.
    while (!allDone() && std::chrono::steady_clock::now() < deadline) {
        run->Frame(0.001f);
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(allDone());
    // No request may be done in the frame that asked, so the loop must have run at least once.
    EXPECT_GE(frames, 1);
    for (auto& r : reqs)
        EXPECT_EQ(r->bytes().size(), big.size());
}

} // namespace
} // namespace engine::testing
