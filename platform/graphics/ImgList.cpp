// TImageList and TChangeLink.
#include "ImgList.h"

#include <algorithm>

#include "GdiInternal.h"

// Keeps equal-sized images as arrays of 32-bit pixels with alpha and draws them through temporary
// bitmaps. Adding a bitmap cuts it into cells and folds the mask or key colour into each pixel's
// alpha, so drawing needs no separate mask. Edits to the images end in Change, which calls the
// registered links and then the list's own handler, or just notes the change while an update is
// open. Lists and links point at each other without ownership, and whichever is destroyed first
// clears the other's reference.
VYX_IMPLEMENT_CLASS(TChangeLink)
VYX_IMPLEMENT_CLASS(TCustomImageList)
VYX_IMPLEMENT_CLASS(TImageList)

VYX_BEGIN_PUBLISHED(TCustomImageList)
  VYX_PROP(AllocBy, GetAllocBy, SetAllocBy).Default(4),
  VYX_PROP(BkColor, GetBkColor, SetBkColor).Type(TypeInfo_TColor()).Default(clNone),
  VYX_PROP(BlendColor, GetBlendColor, SetBlendColor).Type(TypeInfo_TColor()).Default(clNone),
  VYX_PROP(DrawingStyle, GetDrawingStyle, SetDrawingStyle).Default(dsNormal),
  VYX_PROP(Height, GetHeight, SetHeight).Default(16),
  VYX_PROP(ImageType, GetImageType, SetImageType).Default(itImage),
  VYX_PROP(Masked, GetMasked, SetMasked).Default(1),
  VYX_PROP(Width, GetWidth, SetWidth).Default(16),
  VYX_PROP(OnChange, OnChange, OnChange),
VYX_END_PUBLISHED

TChangeLink::~TChangeLink() {
  if (FSender) FSender->UnRegisterChanges(this);
}

void TChangeLink::Change() {
  // The handler receives the list as sender, not the link; a link without a list stays silent.
  if (FSender) OnChange(FSender);
}

TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}

TCustomImageList::TCustomImageList(Integer AWidth, Integer AHeight) : TComponent(nullptr) {
  // Sizes below 1 are raised to 1, as Split divides by the width.
  FWidth = std::max(1, AWidth);
  FHeight = std::max(1, AHeight);
}

TCustomImageList::~TCustomImageList() {
  // Links may outlive the list, and their destructors would call into it. Calling
  // UnRegisterChanges here instead would erase from FLinks during the loop.
  for (TChangeLink* l : FLinks) l->SetSender(nullptr);
}

void TCustomImageList::Assign(TPersistent* Source) {
  // Copies pixels, overlays and display settings; the target keeps its own links, handler and
  // update count.
  if (auto* s = dynamic_cast<TCustomImageList*>(Source)) {
    FWidth = s->FWidth;
    FHeight = s->FHeight;
    FBkColor = s->FBkColor;
    FBlendColor = s->FBlendColor;
    FDrawingStyle = s->FDrawingStyle;
    FImageType = s->FImageType;
    FMasked = s->FMasked;
    FImages = s->FImages;
    std::copy(std::begin(s->FOverlays), std::end(s->FOverlays), FOverlays);
    Change();
    return;
  }
  inherited::Assign(Source);
}

void TCustomImageList::Change() {
  if (FUpdateCount > 0) {
    FChanged = true;
    return;
  }
  FChanged = false;
  // A link may unregister itself from its handler: walk a copy.
  std::vector<TChangeLink*> links = FLinks;
  // A handler may also remove or destroy a later link, so each pointer is looked up in the live
  // list before it is used.
  for (TChangeLink* l : links)
    if (std::find(FLinks.begin(), FLinks.end(), l) != FLinks.end()) l->Change();
  OnChange(this);
}

void TCustomImageList::EndUpdate() {
  // Only the outermost EndUpdate notifies, once for however many changes were noted. A surplus
  // call does nothing.
  if (FUpdateCount > 0 && --FUpdateCount == 0 && FChanged) Change();
}

void TCustomImageList::RegisterChanges(TChangeLink* Value) {
  if (!Value || std::find(FLinks.begin(), FLinks.end(), Value) != FLinks.end()) return;
  // A link belongs to one list at a time. It must leave the old list before the new sender is set,
  // because unregistering resets the sender to null.
  if (Value->GetSender() && Value->GetSender() != this) Value->GetSender()->UnRegisterChanges(Value);
  Value->SetSender(this);
  FLinks.push_back(Value);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* Value) {
  auto it = std::find(FLinks.begin(), FLinks.end(), Value);
  // A link registered elsewhere is left alone, so its sender is not cleared by mistake.
  if (it == FLinks.end()) return;
  FLinks.erase(it);
  Value->SetSender(nullptr);
}

void TCustomImageList::CheckIndex(Integer Index) const {
  if (Index < 0 || Index >= GetCount()) throw EInvalidOperation("Invalid ImageList Index");
}

std::vector<TCustomImageList::TImage> TCustomImageList::Split(TBitmap* Image, TBitmap* Mask, bool UseKey, TColor Key) {
  std::vector<TImage> out;
  if (!Image || Image->GetEmpty()) return out;
  // Only whole cells count: at width 16, a 40-pixel strip gives 2 images. A 10-pixel bitmap still
  // gives one.
  int n = std::max(1, Image->GetWidth() / FWidth);
  HBITMAP__* img = Image->Image();
  HBITMAP__* mask = Mask && !Mask->GetEmpty() ? Mask->Image() : nullptr;
  uint32_t key = VyxPixelOf(COLORREF(ColorToRGB(Key)));
  bool hasAlpha = Image->GetAlphaFormat() != afIgnored && img->BitCount == 32;
  for (int k = 0; k < n; ++k) {
    // Cells start fully transparent, and parts the bitmap does not reach stay that way.
    TImage px(size_t(FWidth) * size_t(FHeight), 0);
    for (int y = 0; y < FHeight && y < Image->GetHeight(); ++y)
      for (int x = 0; x < FWidth; ++x) {
        int sx = k * FWidth + x;
        if (sx >= Image->GetWidth()) break;
        uint32_t p = img->GetPix(sx, y);
        uint32_t a = hasAlpha ? (p >> 24) : 255;
        if (UseKey && (p & 0xFFFFFF) == key) a = 0;
        if (mask && sx < mask->Width && y < mask->Height && (mask->GetPix(sx, y) & 0xFFFFFF)) a = 0;
        // Comes last on purpose: in an unmasked list, every pixel copied is opaque whatever the
        // key, mask or alpha said.
        if (!FMasked) a = 255;
        px[size_t(y) * size_t(FWidth) + size_t(x)] = (a << 24) | (p & 0xFFFFFF);
      }
    out.push_back(std::move(px));
  }
  return out;
}

// Returns -1 without a notification when there is no image to add.
Integer TCustomImageList::Add(TBitmap* Image, TBitmap* Mask) {
  auto imgs = Split(Image, Mask, false, clNone);
  if (imgs.empty()) return -1;
  Integer first = GetCount();
  FImages.insert(FImages.end(), imgs.begin(), imgs.end());
  Change();
  return first;
}

Integer TCustomImageList::AddMasked(TBitmap* Image, TColor MaskColor) {
  // clDefault stands for the bitmap's own transparent colour, and clNone turns the key off.
  if (MaskColor == clDefault && Image) MaskColor = Image->GetTransparentColor();
  auto imgs = Split(Image, nullptr, MaskColor != clNone, MaskColor);
  if (imgs.empty()) return -1;
  Integer first = GetCount();
  FImages.insert(FImages.end(), imgs.begin(), imgs.end());
  Change();
  return first;
}

// Scales the icon to exactly one cell, so that Add appends a single image.
Integer TCustomImageList::AddIcon(TIcon* Image) {
  if (!Image || Image->GetEmpty()) return -1;
  TBitmap scaled;
  scaled.SetPixelFormat(pf32bit);
  scaled.SetSize(FWidth, FHeight);
  StretchBlt(scaled.GetCanvas()->GetHandle(), 0, 0, FWidth, FHeight, Image->GetImage()->GetCanvas()->GetHandle(), 0, 0,
             Image->GetWidth(), Image->GetHeight(), SRCCOPY);
  scaled.SetAlphaFormat(afDefined);
  return Add(&scaled, nullptr);
}

void TCustomImageList::Insert(Integer Index, TBitmap* Image, TBitmap* Mask) {
  // An index equal to the count is allowed and appends.
  if (Index < 0 || Index > GetCount()) throw EInvalidOperation("Invalid ImageList Index");
  auto imgs = Split(Image, Mask, false, clNone);
  FImages.insert(FImages.begin() + Index, imgs.begin(), imgs.end());
  Change();
}

void TCustomImageList::Replace(Integer Index, TBitmap* Image, TBitmap* Mask) {
  CheckIndex(Index);
  auto imgs = Split(Image, Mask, false, clNone);
  if (imgs.empty()) return;
  // Only the first cell is used, even if the bitmap is a strip.
  FImages[size_t(Index)] = imgs.front();
  Change();
}

void TCustomImageList::Delete(Integer Index) {
  CheckIndex(Index);
  FImages.erase(FImages.begin() + Index);
  // Overlays hold image indices, so they must follow the shift: after deleting 2, an overlay on 5
  // points to 4 and one on 2 is removed.
  for (Integer& o : FOverlays) {
    if (o == Index) o = -1;
    else if (o > Index) --o;
  }
  Change();
}

void TCustomImageList::Move(Integer CurIndex, Integer NewIndex) {
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  TImage img = FImages[size_t(CurIndex)];
  FImages.erase(FImages.begin() + CurIndex);
  // NewIndex is the final position, counted after the removal: moving 0 to 2 in A B C D gives B C
  // A D.
  FImages.insert(FImages.begin() + NewIndex, img);
  Change();
}

void TCustomImageList::Clear() {
  if (FImages.empty()) return;
  FImages.clear();
  std::fill(std::begin(FOverlays), std::end(FOverlays), -1);
  Change();
}

void TCustomImageList::SetWidth(Integer Value) {
  if (Value <= 0 || Value == FWidth) return;
  FWidth = Value;
  // Stored pixels are laid out by the old width, so they cannot be indexed with the new one.
  FImages.clear();
  Change();
}

void TCustomImageList::SetHeight(Integer Value) {
  if (Value <= 0 || Value == FHeight) return;
  FHeight = Value;
  FImages.clear();
  Change();
}

void TCustomImageList::SetBkColor(TColor Value) {
  if (Value == FBkColor) return;
  FBkColor = Value;
  Change();
}

void TCustomImageList::SetDrawingStyle(TDrawingStyle Value) {
  if (Value == FDrawingStyle) return;
  FDrawingStyle = Value;
  Change();
}

void TCustomImageList::SetMasked(bool Value) {
  if (Value == FMasked) return;
  // Affects images added from now on; the alpha already stored is not recomputed.
  FMasked = Value;
  Change();
}

bool TCustomImageList::Overlay(Integer ImageIndex, TOverlay Overlay) {
  // An ImageIndex of -1 is valid and removes the overlay.
  if (Overlay > 3 || ImageIndex < -1 || ImageIndex >= GetCount()) return false;
  FOverlays[Overlay] = ImageIndex;
  return true;
}

// Builds the cell in a temporary bitmap and draws that with alpha. Mask drawing takes precedence
// over the disabled look, which takes precedence over the selected and focus blends; the
// background is mixed in last.
void TCustomImageList::Paint(TCanvas* Canvas, Integer X, Integer Y, const TImage& Img, TDrawingStyle Style,
                             TImageType Type, bool Enabled) {
  TBitmap b;
  b.SetPixelFormat(pf32bit);
  b.SetSize(FWidth, FHeight);
  uint32_t shadow = VyxPixelOf(GetSysColor(COLOR_BTNSHADOW)), light = VyxPixelOf(GetSysColor(COLOR_BTNHIGHLIGHT));
  TColor blend = FBlendColor == clNone || FBlendColor == clDefault ? clHighlight : FBlendColor;
  uint32_t sel = VyxPixelOf(COLORREF(ColorToRGB(blend)));
  bool hasBk = FBkColor != clNone && Style != dsTransparent;
  uint32_t bk = VyxPixelOf(COLORREF(ColorToRGB(FBkColor)));
  for (int y = 0; y < FHeight; ++y) {
    auto* row = static_cast<uint32_t*>(b.ScanLine(y));
    for (int x = 0; x < FWidth; ++x) {
      uint32_t p = Img[size_t(y) * size_t(FWidth) + size_t(x)];
      uint32_t a = p >> 24, c = p & 0xFFFFFF;
      if (Type == itMask) {
        // The mask is drawn opaque: black where the image has any alpha, white elsewhere.
        c = a ? 0 : 0xFFFFFF;
        a = 255;
      } else if (!Enabled) {
        // The classic disabled look: dark pixels in the shadow colour, embossed by a highlight.
        int lum = int(((c >> 16) & 0xFF) * 77 + ((c >> 8) & 0xFF) * 150 + (c & 0xFF) * 29) >> 8;
        // The weights add up to 256, so lum stays within 0 to 255; pure green gives 149 and takes
        // the shadow colour.
        c = lum < 192 ? shadow : light;
      } else if (Style == dsSelected || Style == dsFocus) {
        int k = Style == dsSelected ? 2 : 4;  // half or a quarter of the blend colour
        uint32_t r = 0;
        for (int s = 0; s < 24; s += 8) {
          // With a channel of 100 and a blend value of 200, selected gives 150 and focus 125.
          uint32_t v = (((c >> s) & 0xFF) * uint32_t(k - 1) + ((sel >> s) & 0xFF)) / uint32_t(k);
          r |= v << s;
        }
        c = r;
      }
      if (hasBk && a < 255) {
        // Mixes by alpha, with 127 added for rounding: 200 over 100 at alpha 128 gives 150. The
        // pixel is opaque afterwards.
        uint32_t r = 0;
        for (int s = 0; s < 24; s += 8)
          r |= ((((c >> s) & 0xFF) * a + ((bk >> s) & 0xFF) * (255 - a) + 127) / 255) << s;
        c = r;
        a = 255;
      }
      row[x] = (a << 24) | c;
    }
  }
  b.SetAlphaFormat(afDefined);
  if (!Enabled && Type == itImage) {
    // The highlight one pixel down and right, under the shadow.
    TBitmap hl;
    hl.Assign(&b);
    for (int y = 0; y < FHeight; ++y) {
      auto* row = static_cast<uint32_t*>(hl.ScanLine(y));
      // Only the colour is replaced; the alpha copied from b gives the highlight its shape.
      for (int x = 0; x < FWidth; ++x) row[x] = (row[x] & 0xFF000000u) | light;
    }
    Canvas->Draw(X + 1, Y + 1, &hl);
  }
  Canvas->Draw(X, Y, &b);
}

void TCustomImageList::Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, bool Enabled) {
  Draw(Canvas, X, Y, Index, FDrawingStyle, FImageType, Enabled);
}

void TCustomImageList::Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, TDrawingStyle ADrawingStyle,
                            TImageType AImageType, bool Enabled) {
  // A bad index draws nothing here, whereas GetIcon throws.
  if (!Canvas || Index < 0 || Index >= GetCount()) return;
  Paint(Canvas, X, Y, FImages[size_t(Index)], ADrawingStyle, AImageType, Enabled);
}

void TCustomImageList::DrawOverlay(TCanvas* Canvas, Integer X, Integer Y, Integer ImageIndex, TOverlay Overlay,
                                   bool Enabled) {
  Draw(Canvas, X, Y, ImageIndex, Enabled);
  // The overlay is drawn with dsTransparent, or the list's background colour would cover the image
  // beneath it.
  if (Overlay <= 3 && FOverlays[Overlay] >= 0) Draw(Canvas, X, Y, FOverlays[Overlay], dsTransparent, itImage, Enabled);
}

bool TCustomImageList::GetBitmap(Integer Index, TBitmap* Image) {
  if (!Image || Index < 0 || Index >= GetCount()) return false;
  Image->SetPixelFormat(pf32bit);
  Image->SetSize(FWidth, FHeight);
  TColor bk = FBkColor == clNone ? clBtnFace : FBkColor;
  Image->GetCanvas()->GetBrush()->SetColor(bk);
  Image->GetCanvas()->GetBrush()->SetStyle(bsSolid);
  Image->GetCanvas()->FillRect(TRect(0, 0, FWidth, FHeight));
  // The background has already been filled, so the image is drawn without one of its own.
  Draw(Image->GetCanvas(), 0, 0, Index, dsTransparent, itImage, true);
  return true;
}

void TCustomImageList::GetIcon(Integer Index, TIcon* Image) {
  CheckIndex(Index);
  TBitmap b;
  b.SetPixelFormat(pf32bit);
  b.SetSize(FWidth, FHeight);
  const TImage& img = FImages[size_t(Index)];
  // Copies row by row through ScanLine, so nothing depends on how the bitmap lays out its rows.
  for (int y = 0; y < FHeight; ++y) std::copy_n(img.data() + size_t(y) * size_t(FWidth), FWidth, static_cast<uint32_t*>(b.ScanLine(y)));
  b.SetAlphaFormat(afDefined);
  // The bitmap is 32-bit with alpha defined, so TIcon::Assign keeps the alpha instead of applying
  // a colour key.
  Image->Assign(&b);
}
