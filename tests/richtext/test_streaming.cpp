#include <gtest/gtest.h>

#include <memory>

#include "FakeParser.h"
#include "VyxTextLabel.h"

namespace {

// A label read from its stored form parses once, in Loaded, with every property already set.
TEST(LabelStreaming, ReadFromTextParsesOnceInLoaded) {
  FakeLog().Reset();
  const String Text =
      "object Lbl: TVyxTextLabel\n"
      "  Left = 5\n"
      "  Top = 6\n"
      "  Width = 200\n"
      "  Height = 100\n"
      "  AutoSize = True\n"
      "  WordWrap = False\n"
      "  TextSettings.ParserClass = 'TFakeParser'\n"
      "  Lines.Strings = (\n"
      "    'N 30 20'\n"
      "    'N 10 10')\n"
      "end\n";
  std::unique_ptr<TComponent> C(ReadComponentFromText(Text, nullptr));
  auto* L = dynamic_cast<TVyxTextLabel*>(C.get());
  ASSERT_NE(L, nullptr);
  EXPECT_EQ(FakeLog().Parses, 1);
  EXPECT_EQ(FakeLog().LastBytes, "N 30 20\r\nN 10 10\r\n");
  EXPECT_FALSE(L->GetWordWrap());
  EXPECT_EQ(L->GetTextSettings()->GetParserClass(), "TFakeParser");
  EXPECT_EQ(L->GetLeft(), 5);
  EXPECT_EQ(L->GetWidth(), 34);   // 30 wide and the 2-pixel margins
  EXPECT_EQ(L->GetHeight(), 36);  // 20 + 2 + 10 and the margins
}

TEST(LabelStreaming, WrittenFormKeepsTheLabelsValues) {
  TVyxTextLabel L(nullptr);
  L.SetName("Lbl");
  L.GetTextSettings()->SetParserClass("TFakeParser");
  L.GetLines()->SetText("N 1 1");
  L.SetIndex(3);
  const String Text = WriteComponentToText(&L);
  EXPECT_NE(Text.find("TextSettings.ParserClass = 'TFakeParser'"), String::npos) << Text;
  EXPECT_NE(Text.find("TextIndex = 3"), String::npos) << Text;
  EXPECT_NE(Text.find("CheckContainerLinks = False"), String::npos) << Text;  // no default: always stored
  EXPECT_EQ(Text.find("About"), String::npos) << Text;
  EXPECT_EQ(Text.find("WordWrap"), String::npos) << Text;  // at its default
}

}  // namespace
