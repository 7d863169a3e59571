// The FTP road of a download item, against a minimal server on 127.0.0.1.
#include <gtest/gtest.h>

#include "TestFtpServer.h"
#include "VyxDownloadItem.h"

namespace {

String Body(TVyxDownloadItem& I) {
  return String(static_cast<const char*>(I.GetData()->GetMemory()), size_t(I.GetData()->GetSize()));
}

class Ftp : public testing::Test {
 protected:
  // 70000 bytes plus "end" make 70003, and the distinct tail shows that the last bytes arrived.
  // The date string reads as 2004-03-05 06:07:08.
  void SetUp() override { Server.AddFile("/pub/file.bin", std::string(70000, 'f') + "end", "20040305060708"); }
  TTestFtpServer Server;
};

TEST_F(Ftp, RetrievesTheFileWithSizeAndDate) {
  TVyxDownloadItem Item(nullptr);
  Item.URL = Server.Url("/pub/file.bin");
  Item.Process();
  ASSERT_EQ(Item.State.load(), DS_PROCESSED) << Item.ErrorCode << " " << Item.ErrorText;
  EXPECT_EQ(Item.GetData()->GetSize(), 70003);
  EXPECT_EQ(Body(Item).substr(70000), "end");
  // The tolerance of 1e-6 days is below a tenth of a second, so a wrong second would fail.
  EXPECT_NEAR(Item.Date, EncodeDate(2004, 3, 5) + EncodeTime(6, 7, 8, 0), 1e-6);
}

TEST_F(Ftp, CheckOnlyGivesTheSizeAndReadsNothing) {
  TVyxDownloadItem Item(nullptr);
  Item.URL = Server.Url("/pub/file.bin");
  Item.CheckOnly = true;
  Item.Process();
  ASSERT_EQ(Item.State.load(), DS_PROCESSED) << Item.ErrorText;
  // Size is known although the data stream stays empty, so it did not come from counting received
  // bytes.
  EXPECT_EQ(Item.Size.load(), 70003);
  EXPECT_EQ(Item.GetData()->GetSize(), 0);
}

TEST_F(Ftp, MissingFileFailsWithTheServersReply) {
  // Both roads must end in the same error, whether or not the file was to be read.
  for (bool CheckOnly : {true, false}) {
    SCOPED_TRACE(CheckOnly);
    TVyxDownloadItem Item(nullptr);
    Item.URL = Server.Url("/pub/none.bin");
    Item.CheckOnly = CheckOnly;
    Item.Process();
    EXPECT_EQ(Item.State.load(), DS_ERROR);
    EXPECT_EQ(Item.ErrorCode, 550);  // the reply code, as the extended error
    EXPECT_EQ(Item.ErrorText, "550 none.bin: No such file");
  }
}

}  // namespace
