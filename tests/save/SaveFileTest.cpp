/*
 * Checks saving and loading on real files in a temporary folder: records survive a round trip, a
 * write that fails leaves the old file alone, and bad input gives an error instead of a record.
 * Each read and write returns a result that tests as true or false and carries an error text, in
 * which the tests look for the file name or the reason. Where exact bytes matter, the file is
 * compared with what the encoder gives for the same record.
 */
#include "save/SaveFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "save/SaveCodec.h"

namespace knot {
namespace {

namespace fs = std::filesystem;

class SaveFileTest : public testing::Test {
  protected:
    void SetUp() override {
        // The random suffix gives each test a folder of its own, so files left by another run
        // cannot change the directory count or the missing-file check.
        dir_ = fs::temp_directory_path() / ("knot-save-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::vector<uint8_t> Contents(const fs::path& path) {
        // Binary mode here and in Put keeps platforms that translate line endings from altering
        // the bytes. A file that cannot be opened comes back as an empty vector.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void Put(const fs::path& path, const std::vector<uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    fs::path dir_;
};

TEST_F(SaveFileTest, WritesAndReadsEachRecordFile) {
    std::vector<LevelSaveInfo> levels(3);
    levels[1].Number = 2;
    levels[2].Prefix = u'M';
    ASSERT_TRUE(WriteLevelsFile(dir_ / "RopeLevels.dat", levels));
    ASSERT_TRUE(WriteOtherFile(dir_ / "RopeOther.dat", {true, 40, 2}));
    ASSERT_TRUE(WriteSkinsFile(dir_ / "Skins.dat", {{Skins::Default, Skins::Deadpool}, Skins::Deadpool}));

    auto readLevels = ReadLevelsFile(dir_ / "RopeLevels.dat");
    ASSERT_TRUE(readLevels) << readLevels.error();
    EXPECT_EQ(readLevels.value(), levels);
    auto readOther = ReadOtherFile(dir_ / "RopeOther.dat");
    ASSERT_TRUE(readOther) << readOther.error();
    EXPECT_EQ(readOther.value(), (OtherSaveInfo{true, 40, 2}));
    auto readSkins = ReadSkinsFile(dir_ / "Skins.dat");
    ASSERT_TRUE(readSkins) << readSkins.error();
    EXPECT_EQ(readSkins.value().CurrentSkin, Skins::Deadpool);

    // A rewrite replaces the whole file and leaves no temporary behind.
    ASSERT_TRUE(WriteLevelsFile(dir_ / "RopeLevels.dat", {}));
    EXPECT_EQ(Contents(dir_ / "RopeLevels.dat"), EncodeLevels({}));
    // The three record files are all that may remain; a leftover temporary would make it four.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 3);
}

TEST_F(SaveFileTest, FailedWriteKeepsTheOldFile) {
    const fs::path path = dir_ / "RopeOther.dat";
    ASSERT_TRUE(WriteOtherFile(path, {true, 10, 1}));
    // A folder holding the temporary's name makes the write fail before it touches the target, so
    // the old bytes {true, 10, 1} must still be there.
    fs::create_directory(dir_ / "RopeOther.dat.tmp");  // the temporary cannot be created
    auto written = WriteOtherFile(path, {true, 99, 9});
    EXPECT_FALSE(written);
    EXPECT_NE(written.error().find("RopeOther.dat.tmp"), std::string::npos) << written.error();
    EXPECT_EQ(Contents(path), EncodeOther({true, 10, 1}));

    EXPECT_FALSE(WriteOtherFile(dir_ / "missing-folder" / "RopeOther.dat", {}));
}

TEST_F(SaveFileTest, ReadFailuresNameTheFile) {
    auto missing = ReadOtherFile(dir_ / "RopeOther.dat");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("RopeOther.dat"), std::string::npos) << missing.error();

    std::vector<uint8_t> damaged = EncodeOther({});
    // Half of a valid record: the start is well formed, so the reader has to notice that the data
    // runs out.
    damaged.resize(damaged.size() / 2);
    Put(dir_ / "RopeOther.dat", damaged);
    auto truncated = ReadOtherFile(dir_ / "RopeOther.dat");
    ASSERT_FALSE(truncated);
    EXPECT_NE(truncated.error().find("RopeOther.dat"), std::string::npos) << truncated.error();
    EXPECT_NE(truncated.error().find("ends"), std::string::npos) << truncated.error();

    // Levels read as the other record: a record of another shape.
    ASSERT_TRUE(WriteLevelsFile(dir_ / "RopeOther.dat", {LevelSaveInfo{}}));
    EXPECT_FALSE(ReadOtherFile(dir_ / "RopeOther.dat"));

    // One byte over the limit. The message must give the size as the reason, not the content of
    // the zeros.
    Put(dir_ / "Skins.dat", std::vector<uint8_t>(kMaxSaveFileBytes + 1, 0));
    auto huge = ReadSkinsFile(dir_ / "Skins.dat");
    ASSERT_FALSE(huge);
    EXPECT_NE(huge.error().find("larger than"), std::string::npos) << huge.error();

    EXPECT_FALSE(ReadSaveFile(dir_));  // a folder is no save file
}

}  // namespace
}  // namespace knot
