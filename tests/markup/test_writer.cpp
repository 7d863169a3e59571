// The writer base and the node protocol each node's Store drives.
#include <gtest/gtest.h>

#include <functional>

#include "MarkupTestUtil.h"
#include "VyxPlainTextWriter.h"
#include "VyxWriter.h"

using namespace markuptest;

namespace {

TEST(WriterBase, LineEndsFollowTheMode) {
  TStringStream Out;
  TVyxPlainTextWriter W(&Out);
  EXPECT_EQ(W.GetMode(), wmWindows);
  W.Writeln("a");
  // The mode is read at each Writeln and does not touch what is already out: "a" keeps its CR LF,
  // while "b" and the empty line end in LF alone.
  W.SetMode(wmUnix);
  W.Writeln("b");
  W.Writeln();
  W.Write("c");
  EXPECT_EQ(Out.GetDataString(), "a\r\nb\n\nc");
}

TEST(WriterBase, IndentIsCountedInPairsOfBlanks) {
  TStringStream Out;
  TVyxPlainTextWriter W(&Out);
  W.Indent();
  W.Indent();
  EXPECT_EQ(W.GetIndent(), "    ");
  W.WriteIndent();
  W.RevIndent();
  W.RevIndent();
  W.RevIndent();
  // The count is in blanks and moves by two: 0, 2, 4 on the way up, then 2, 0, -2 on the way down.
  // It is not held at zero, so one RevIndent too many needs an extra Indent to make up for it,
  // while GetIndent just gives an empty string.
  EXPECT_EQ(W.GetIndentCount(), -2);
  EXPECT_EQ(W.GetIndent(), "");
  EXPECT_EQ(Out.GetDataString(), "    ");
}

TEST(WriterBase, WithoutAStreamEveryCallWritesNothing) {
  TVyxPlainTextWriter W;
  EXPECT_EQ(W.GetStream(), nullptr);
  TVyxParsedTextList Root(nullptr);
  // The pieces send a text, a blank and a line break through Store, so the node path is covered as
  // well as the direct calls below. There is nothing to compare: the test passes if no call
  // raises.
  AddParagraph(&Root, {"a ", " ", "|", "b"});
  Root.Store(&W);
  W.Writeln("x");
  W.WriteBlank();
  W.WriteHiddenText("<!-- -->");
  W.WriteOpenTable(0, 0, 0, 0, 0, 0, clDefault);
  W.WriteEmbdControl("TEdit", "E", 1, 2);
}

TEST(WriterBase, UnimplementedOperationsRaise) {
  TVyxWriter W;
  // No stream is set yet and the calls still raise, so a missing stream does not hide an operation
  // that a writer class failed to override.
  EXPECT_THROW(W.WriteDocumentStart(), EAbstractError);
  EXPECT_THROW(W.WriteText("a", false, "", "", "", clDefault, {}, 0, 0, 0, 0, 0, 0), EAbstractError);
  EXPECT_THROW(W.WriteEmbdControl("", "", 0, 0), EAbstractError);
  TStringStream Out;
  // The raw defaults need a stream before their output can be seen.
  W.SetStream(&Out);
  W.WriteBlank();  // raw by default, as a writer that does not gather its output wants
  W.WriteHiddenText("<x>");
  EXPECT_EQ(Out.GetDataString(), " <x>");
}

// Calls lists the recorded writer calls in order, parted by "|", with each call's arguments in
// brackets.
struct TProtocolCase {
  const char* Id;
  std::function<void(TVyxParsedTextList*)> Build;  // fills the root
  const char* Calls;
};

class NodeProtocol : public ::testing::TestWithParam<TProtocolCase> {};

TEST_P(NodeProtocol, StoreCallsTheWriterInOrder) {
  TVyxParsedTextList Root(nullptr);
  GetParam().Build(&Root);
  TRecordingWriter W;
  Root.Store(&W);
  EXPECT_EQ(W.Joined(), GetParam().Calls);
}

// The new list gets R as its parent, where a root gets nullptr. Only the root may announce the
// start and end of the document.
TVyxParsedTextList* Inner(TVyxParsedTextList* R) {
  return static_cast<TVyxParsedTextList*>(R->AddSubitem(new TVyxParsedTextList(R)));
}


// Nodes with nothing to show make no calls: an empty paragraph does not even open, and an empty
// text is passed over. A text of two blanks comes out as a single Blank call, not as Text.
INSTANTIATE_TEST_SUITE_P(
    Cases, NodeProtocol,
    ::testing::Values(
        TProtocolCase{"EmptyRoot", [](TVyxParsedTextList*) {}, "DocStart|DocEnd"},
        TProtocolCase{"EmptyParagraph", [](TVyxParsedTextList* R) { AddParagraph(R, {}); }, "DocStart|DocEnd"},
        TProtocolCase{"InnerContainerHasNoDocumentCalls",
                      [](TVyxParsedTextList* R) { AddParagraph(Inner(R), {"a"}); },
                      "DocStart|P|Text(a,0,,,,536870912,0,0,0,-16777196,1,-16777200,1)|/P|DocEnd"},
        TProtocolCase{"EmptyBlankAndText",
                      [](TVyxParsedTextList* R) { AddParagraph(R, {"", "  ", "b"}); },
                      "DocStart|P|Blank|Text(b,0,,,,536870912,0,0,0,-16777196,1,-16777200,1)|/P|DocEnd"},
        TProtocolCase{"LinkedRunValues",
                      [](TVyxParsedTextList* R) {
                        auto* T = static_cast<TVyxText*>(AddParagraph(R, {"go"})->GetSubItem(0));
                        T->SetLink(true);
                        T->SetHREF("u");
                        T->SetFontFace("F");
                        T->SetFontSize("9");
                        T->SetFontColor(clRed);
                        // The style set is recorded as a bit mask: fsBold is 1 and fsStrikeOut is
                        // 8, hence the 9 after the colour 255. The 9 before the colour is the font
                        // size.
                        T->SetFontStyle(TFontStyles{fsBold, fsStrikeOut});
                        T->SetSubscriptStyle(ssSubscript);
                        T->SetTextStyle(tsSunken);
                      },
                      "DocStart|P|Text(go,1,u,F,9,255,9,1,1,-16777196,1,-16777200,1)|/P|DocEnd"},
        TProtocolCase{"RuleAndBreakWrappedInTheirLinks",
                      [](TVyxParsedTextList* R) {
                        auto* L = static_cast<TVyxLine*>(R->AddSubitem(new TVyxLine(R)));
                        L->SetLink(true);
                        L->SetHREF("h");
                        auto* P = AddParagraph(R, {"|", "|"});
                        // This break is a link without an HREF and is still wrapped, as Link()
                        // with nothing inside. The first break stays bare, so the link state
                        // belongs to each node and not to the paragraph.
                        static_cast<TVyxLineBreak*>(P->GetSubItem(1))->SetLink(true);
                        R->AddSubitem(new TVyxLine(R));
                      },
                      "DocStart|Link(h)|HLine|/Link|P|Break|Link()|Break|/Link|/P|HLine|DocEnd"}),
    [](const auto& I) { return std::string(I.param.Id); });

// Gathers its text and writes it when the document ends, as table-shaped writers do.
class TGatheringWriter : public TVyxPlainTextWriter {
  VYX_CLASS(TGatheringWriter, TVyxPlainTextWriter)
  using TVyxPlainTextWriter::TVyxPlainTextWriter;
  String Cell;
  // Both paragraph calls are silenced so that nothing reaches the stream ahead of the gathered
  // text.
  void WriteOpenParagraph() override {}
  void WriteCloseParagraph() override {}
  void WriteText(const String& Text, Boolean, const String&, const String&, const String&, TColor, TFontStyles,
                 Integer, Integer, TColor, Integer, TColor, Integer) override {
    Cell += Text;
  }
  // The inherited version writes straight to the stream, which would put the blank before the
  // gathered text and give " ab;" where "a b;" is expected.
  void WriteBlank() override { Cell += ' '; }
  // The semicolon marks the moment of writing. A second end call would write the gathered text
  // again and show up in the result.
  void WriteDocumentEnd() override { Write(Cell + ";"); }
};
VYX_IMPLEMENT_CLASS(TGatheringWriter)

TEST(NodeProtocolOrder, BlanksReachAWriterThatGathersItsOutput) {
  TVyxParsedTextList Root(nullptr);
  AddParagraph(&Root, {"a", " ", "b"});
  TStringStream Out;
  TGatheringWriter W(&Out);
  Root.Store(&W);
  EXPECT_EQ(Out.GetDataString(), "a b;");
}

}  // namespace
