// Fonts and pictures as published properties of a component, through the binary form format.
#include <gtest/gtest.h>

#include "Classes_Streaming.h"
#include "Graphics.h"

namespace {

// A component that owns a font and a picture for its whole life and publishes both, which gives
// the form streaming nested objects to write and read back.
class TPictureHolder : public TComponent {
  VYX_CLASS(TPictureHolder, TComponent)
  VYX_PUBLISHED(TPictureHolder)
  explicit TPictureHolder(TComponent* AOwner) : TComponent(AOwner) {}
  ~TPictureHolder() override {
    delete FFont;
    delete FPicture;
  }
  TFont* GetFont() const { return FFont; }
  // Copies the value into the font already owned. The pointer is not taken over, so the caller
  // keeps its object and the destructor deletes only its own.
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  TPicture* GetPicture() const { return FPicture; }
  void SetPicture(TPicture* Value) { FPicture->Assign(Value); }

 private:
  TFont* FFont = new TFont;
  TPicture* FPicture = new TPicture;
};

VYX_IMPLEMENT_CLASS(TPictureHolder)
VYX_BEGIN_PUBLISHED(TPictureHolder)
  VYX_PROP(Font, GetFont, SetFont),
  VYX_PROP(Picture, GetPicture, SetPicture),
VYX_END_PUBLISHED

TEST(Streaming, FontAndPictureRoundTrip) {
  TPictureHolder a(nullptr);
  a.GetFont()->SetName("Verdana");
  a.GetFont()->SetSize(12);
  a.GetFont()->SetStyle({fsBold});
  a.GetFont()->SetColor(clHighlight);
  TBitmap* b = a.GetPicture()->GetBitmap();
  b->SetSize(3, 2);
  // (2,1) is the last pixel of the 3 by 2 bitmap, so it comes back red only if the size and the
  // row order survive.
  b->GetCanvas()->SetPixels(2, 1, clRed);
  TMemoryStream m;
  WriteComponentToStream(&m, &a);
  String text = WriteComponentToText(&a);
  EXPECT_NE(text.find("Font.Color = clHighlight"), String::npos) << text;
  EXPECT_NE(text.find("Picture.Data"), String::npos) << text;
  // Writing has moved the stream position past the data, so it must go back to the start before
  // reading.
  m.SetPosition(0);
  TPictureHolder r(nullptr);
  ReadComponentFromStream(&m, &r);
  EXPECT_EQ(r.GetFont()->GetName(), "Verdana");
  EXPECT_EQ(r.GetFont()->GetSize(), 12);
  EXPECT_EQ(r.GetFont()->GetStyle(), (TFontStyles{fsBold}));
  EXPECT_EQ(r.GetFont()->GetColor(), clHighlight);
  ASSERT_NE(r.GetPicture()->GetGraphic(), nullptr);
  EXPECT_EQ(r.GetPicture()->GetGraphic()->ClassName(), "TBitmap");
  EXPECT_EQ(r.GetPicture()->GetBitmap()->GetCanvas()->GetPixels(2, 1), clRed);
}

}  // namespace
