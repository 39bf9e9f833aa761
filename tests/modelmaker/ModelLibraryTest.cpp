// The library of the player's models: a name every suffix of which is taken cannot be imported, and
// an import that cannot be written leaves nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "modelmaker/ModelLibrary.h"
#include "tools/voxwrite/VoxWriter.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own folder, named after the process id and the test, so parallel runs don't
// share files. It holds boat.vox, a one-voxel model that imports cleanly, so a refusal comes from
// the library and not from the model.
class ModelLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("library-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        VoxelModel m(2, 1, 1);
        m.palette[0] = {200, 10, 10, 255};
        m.Set(0, 0, 0, 1);
        std::vector<std::uint8_t> bytes = WriteVox(m, "x");
        std::ofstream(dir_ / "boat.vox", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(ModelLibraryTest, ANameWhoseSuffixesAreAllTakenIsRefused) {
    TakenNames shipped;
    shipped.names.insert("boat");
    // With "boat" itself this takes "boat 2" up to "boat 98", which leaves "boat 99" as the last
    // free name.
    for (int n = 2; n <= ModelLibrary::kMaxSuffix - 1; ++n)
        shipped.names.insert("boat " + std::to_string(n));
    ModelLibrary library = ModelLibrary::Load(dir_ / "models");
    std::string error;
    auto last = library.Import(dir_ / "boat.vox", "", shipped, {}, error);
    ASSERT_TRUE(last) << error;
    EXPECT_EQ(last->name, "boat 99");
    // The first import used up "boat 99". The shipped names haven't changed, so the library has to
    // count its own models as taken too.
    EXPECT_FALSE(library.Import(dir_ / "boat.vox", "", shipped, {}, error));
    EXPECT_NE(error.find("cannot be made unique"), std::string::npos) << error;
    // Loading again reads the folder, so this shows that the refused import added no second model
    // on disk.
    EXPECT_EQ(ModelLibrary::Load(dir_ / "models").models().size(), 1u);
}

TEST_F(ModelLibraryTest, AnImportThatCannotBeWrittenLeavesNothing) {
    // A plain file at the folder's path makes the write fail whatever rights the test runs with.
    std::ofstream(dir_ / "models") << "a file where the folder would be";
    ModelLibrary library = ModelLibrary::Load(dir_ / "models");
    std::string error;
    EXPECT_FALSE(library.Import(dir_ / "boat.vox", "", {}, {}, error));
    EXPECT_NE(error.find("cannot be written"), std::string::npos) << error;
    EXPECT_TRUE(library.models().empty());
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_))
        ++entries;
    EXPECT_EQ(entries, 2u) << "only boat.vox and the file in the way";
}

} // namespace
