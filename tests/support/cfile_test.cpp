// Whole files as the profile reader and analyse2 take them. (The rest of CFile, and CopyWholeFile,
// nothing in the library calls.)
#include <gtest/gtest.h>

#include <fstream>

#include "helpers/test_paths.h"
#include "support/cfile.h"

using vantrel::ReadWholeFile;

TEST(CFile, ReadWholeFileTakesEveryByteUpToTheLimitAndNothingElse) {
    vantrel::test::TempDir dir;
    const std::string binary("a\0b\r\n", 5);
    std::ofstream(dir.File("a"), std::ios::binary) << binary;
    std::string bytes = "old";
    ASSERT_TRUE(ReadWholeFile(dir.File("a"), bytes, 5));
    EXPECT_EQ(bytes, binary);
    EXPECT_FALSE(ReadWholeFile(dir.File("a"), bytes, 4));  // over the size limit
    EXPECT_FALSE(ReadWholeFile(dir.File("missing"), bytes));
    EXPECT_FALSE(ReadWholeFile(dir.Path(), bytes));  // not a regular file
}
