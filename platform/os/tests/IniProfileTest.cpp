/*
 * Tests reading, writing and deleting INI values through the file itself. Each test gets its own
 * temporary folder and profile path, and the exact text of the file is compared where the layout
 * matters.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/os/IniProfile.h"
#include "testing/TempDir.h"

namespace {

class IniProfileTest : public ::testing::Test {
protected:
    std::string contents() const {
        std::ifstream in(file_);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // Must stay declared before the path, which is built from it.
    TempDir dir_{"zkos_ini"};
    std::filesystem::path file_ = dir_.path() / "profile.ini";
};

}  // namespace

TEST_F(IniProfileTest, WritesSectionsAndReplacesValuesInPlace) {
    ASSERT_TRUE(zkos::writeProfileString(file_, "alpha", "COUNT", "000001"));
    ASSERT_TRUE(zkos::writeProfileString(file_, "alpha", "TOTALTIME", "000000000010"));
    ASSERT_TRUE(zkos::writeProfileString(file_, "beta", "COUNT", "000002"));
    // Section and key match whatever their case. The line stays in place but takes the new
    // spelling "count", while the header keeps "[alpha]".
    ASSERT_TRUE(zkos::writeProfileString(file_, "ALPHA", "count", "000003"));

    EXPECT_EQ(contents(), "[alpha]\ncount=000003\nTOTALTIME=000000000010\n[beta]\nCOUNT=000002\n");
    EXPECT_EQ(zkos::readProfileString(file_, "alpha", "COUNT"), "000003");
    EXPECT_EQ(zkos::readProfileString(file_, "Beta", "count"), "000002");
}

TEST_F(IniProfileTest, NewKeyGoesIntoItsSectionNotAtTheEnd) {
    std::ofstream(file_) << "; comment\n[a]\nx = 1\n\n[b]\ny=2\n";
    ASSERT_TRUE(zkos::writeProfileString(file_, "a", "z", "3"));
    // The new key follows the section's last entry, ahead of the blank line, and the older lines
    // keep their spacing.
    EXPECT_EQ(contents(), "; comment\n[a]\nx = 1\nz=3\n\n[b]\ny=2\n");
    EXPECT_EQ(zkos::readProfileString(file_, "a", "x"), "1");
}

TEST_F(IniProfileTest, MissingFileSectionOrKeyGivesDefault) {
    // No file exists yet at this point; the later reads lack only the section or the key.
    EXPECT_EQ(zkos::readProfileString(file_, "a", "x", "dflt"), "dflt");
    ASSERT_TRUE(zkos::writeProfileString(file_, "a", "x", "1"));
    EXPECT_EQ(zkos::readProfileString(file_, "b", "x", "dflt"), "dflt");
    EXPECT_EQ(zkos::readProfileString(file_, "a", "y", "dflt"), "dflt");
}

TEST_F(IniProfileTest, DeleteRemovesFileAndToleratesAbsence) {
    ASSERT_TRUE(zkos::writeProfileString(file_, "a", "x", "1"));
    EXPECT_TRUE(zkos::deleteProfileFile(file_));
    EXPECT_FALSE(std::filesystem::exists(file_));
    // Deleting a file that is already gone counts as success.
    EXPECT_TRUE(zkos::deleteProfileFile(file_));
}

TEST_F(IniProfileTest, UnwritableFileReportsFailure) {
    // The parent folder does not exist, and writing does not create it.
    EXPECT_FALSE(zkos::writeProfileString(dir_.path() / "missing" / "p.ini", "a", "x", "1"));
}
