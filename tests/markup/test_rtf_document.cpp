// The RTF document model: what a new document and new table records report.
#include <gtest/gtest.h>

#include <set>

#include "VyxRTFDocument.h"

namespace {

// Side is printed with each failure, since seven borders share these checks. ASSERT_NE leaves only
// this helper, so a null border does not stop the caller from checking the others.
void ExpectUnsetBorder(const TVyxRTFBorder* B, const char* Side) {
  ASSERT_NE(B, nullptr) << Side;
  EXPECT_TRUE(B->DrawKind().Empty()) << Side;
  EXPECT_EQ(B->Width(), -1) << Side;
  EXPECT_EQ(B->Color(), -1) << Side;
  EXPECT_EQ(B->Spacing(), -1) << Side;
}

// In a new document -1 or csUNDEF means that no value has been read. Zero cannot serve for this,
// because it is a valid value, for example as a font number.
TEST(RTFDocument, NewDocumentIsUnknownAndEmpty) {
  TVyxRTFDocument D;
  EXPECT_EQ(D.Version(), -1);
  EXPECT_EQ(D.AnsiCodePage(), -1);
  EXPECT_EQ(D.DefaultFontNumber(), -1);
  EXPECT_EQ(D.BytePerUChar(), -1);
  EXPECT_EQ(D.CharSet(), TVyxRTFCharSet::csUNDEF);
  EXPECT_EQ(D.FontTable()->Count(), 0);
  EXPECT_EQ(D.FileTable()->Count(), 0);
  EXPECT_EQ(D.ColorTable()->Count(), 0);
  EXPECT_EQ(D.StyleTable()->Count(), 0);
  EXPECT_EQ(D.Sections()->Count(), 0);
}

// Add creates the record, puts it in the table and returns it, so the caller fills or reads it in
// place.
TEST(RTFDocument, TableAddGivesRecordDefaults) {
  TVyxRTFDocument D;
  TVyxRTFFontTableRecord* F = D.FontTable()->Add();
  EXPECT_EQ(F->ID(), -1);
  EXPECT_EQ(F->FontFamily(), TVyxRTFFontFamily::ffUNDEF);
  EXPECT_EQ(F->Charset(), -1);
  EXPECT_EQ(F->FontPitch(), -1);
  EXPECT_FALSE(F->NontaggedName());
  EXPECT_EQ(F->CodePage(), -1);
  EXPECT_EQ(F->EmbFontCodePage(), -1);
  EXPECT_EQ(F->EmbFontType(), TVyxRTFEmbFontType::ftUNDEF);
  // Unread text fields hold the word UNDEF, which keeps them apart from a field that was read as
  // empty.
  for (const String& T : {F->FontName(), F->AltFontName(), F->EmbFontFileName(), F->Panose()}) EXPECT_EQ(T, "UNDEF");

  TVyxRTFFileTableRecord* Fi = D.FileTable()->Add();
  EXPECT_EQ(Fi->ID(), -1);
  EXPECT_EQ(Fi->RelativePos(), -1);
  EXPECT_EQ(Fi->OsNum(), -1);
  EXPECT_TRUE(Fi->FileSources().Empty());
  EXPECT_EQ(Fi->FileName(), "UNDEF");

  // With -1 in each part, a colour entry without values differs from black, which is 0, 0, 0.
  TVyxRTFColorTableRecord* C = D.ColorTable()->Add();
  EXPECT_EQ(C->Red(), -1);
  EXPECT_EQ(C->Green(), -1);
  EXPECT_EQ(C->Blue(), -1);

  TVyxRTFStyleTableRecord* S = D.StyleTable()->Add();
  EXPECT_EQ(S->DesignatesParaStyle(), -1);
  EXPECT_EQ(S->DesignatesCharStyle(), -1);
  EXPECT_EQ(S->DesignatesSecStyle(), -1);
  // Fields that hold a set of flags use the empty set as their unset state, not a special member.
  EXPECT_TRUE(S->KeyShiftState().Empty());
  EXPECT_EQ(S->KeyNumber(), -1);
  EXPECT_EQ(S->KeyName(), "UNDEF");
  EXPECT_FALSE(S->Additive());
  EXPECT_EQ(S->BaseStyle(), -1);
  EXPECT_EQ(S->NextStyle(), -1);
  EXPECT_EQ(S->StyleName(), "UNDEF");
  TVyxRTFBorderDefs* B = S->BorderDefs();
  ExpectUnsetBorder(B->Top(), "top");
  ExpectUnsetBorder(B->Bottom(), "bottom");
  ExpectUnsetBorder(B->Left(), "left");
  ExpectUnsetBorder(B->Right(), "right");
  ExpectUnsetBorder(B->Bar(), "bar");
  ExpectUnsetBorder(B->Box(), "box");
  ExpectUnsetBorder(B->IPB(), "between");
  // Two sides sharing one border object would still pass the default checks above, as both would
  // report the same values. Collecting the addresses in a set exposes this: a shared object would
  // give fewer than 7.
  const std::set<const void*> Distinct{B->Top(), B->Bottom(), B->Left(), B->Right(), B->Bar(), B->Box(), B->IPB()};
  EXPECT_EQ(Distinct.size(), 7u);
  TVyxRTFParaFormat* P = S->ParaFormat();
  // A sample of the paragraph fields, with one or more of each kind: booleans start false,
  // enumerations at their UNDEF member and numbers at -1.
  EXPECT_FALSE(P->ParDef());
  EXPECT_EQ(P->Alignment(), TVyxRTFParaAlignment::paUNDEF);
  EXPECT_EQ(P->BiDi(), TVyxRTFBiDi::bidiUNDEF);
  EXPECT_EQ(P->LeftLineIndentation(), -1);
  EXPECT_EQ(P->dropcapt(), -1);
  EXPECT_FALSE(P->posyout());
}

// Each value set here differs from its default, and each table gets one entry, so Clear has to do
// real work for the checks to pass.
TEST(RTFDocument, ClearEmptiesEveryTable) {
  TVyxRTFDocument D;
  D.SetVersion(1);
  D.SetCharSet(TVyxRTFCharSet::csMAC);
  D.SetAnsiCodePage(1252);
  D.FontTable()->Add();
  D.FileTable()->Add();
  D.ColorTable()->Add();
  D.StyleTable()->Add();
  // The content is nested to full depth, from section to paragraph to character text to data item,
  // so that Clear has to release a whole tree. The cast is needed to reach CharTexts on the added
  // paragraph.
  auto* Para = static_cast<TVyxRTFTextPara*>(D.Sections()->Add()->Paragraphs()->Add(new TVyxRTFTextPara));
  Para->CharTexts()->Add()->DataItems()->Add(new TVyxRTFCharTextPData("x"));
  D.Clear();
  EXPECT_EQ(D.Version(), -1);
  EXPECT_EQ(D.AnsiCodePage(), -1);
  EXPECT_EQ(D.CharSet(), TVyxRTFCharSet::csUNDEF);
  // Counts cannot be negative, so a sum of 0 means that all five lists are empty.
  EXPECT_EQ(D.FontTable()->Count() + D.FileTable()->Count() + D.ColorTable()->Count() +
                D.StyleTable()->Count() + D.Sections()->Count(),
            0);
}

// Add hands back the very pointer it was given, and Items finds the same object at index 0.
// Callers can therefore create an item, add it and go on filling it.
TEST(RTFDocument, ContentItemsReturnTheirObjects) {
  TVyxRTFSections S;
  TVyxRTFParagraphs* Ps = S.Add()->Paragraphs();
  auto* Row = new TVyxRTFRowPara;
  EXPECT_EQ(Ps->Add(Row), Row);
  EXPECT_EQ(Ps->Items(0), Row);
  TVyxRTFTextPara Text;
  // The paragraph and data classes report their own type, so code holding a base pointer can tell
  // which kind it has.
  EXPECT_EQ(Text.ParaType(), TVyxRTFParaType::ptTEXT);
  auto* Data = new TVyxRTFCharTextPData("abc");
  TVyxRTFCharTextDataItems* Items = Text.CharTexts()->Add()->DataItems();
  EXPECT_EQ(Items->Add(Data), Data);
  EXPECT_EQ(Items->Items(0), Data);
  EXPECT_EQ(Data->Data(), "abc");
  EXPECT_EQ(Data->DataType(), TVyxRTFCharTextDataType::cttPDATA);
}

}  // namespace
