// TGraphic, TBitmap and its canvas, and the BMP format.
#include <algorithm>
#include <cstring>

#include "GdiInternal.h"
#include "Graphics.h"

// Holds the stream, change and comparison logic shared by graphics, a reader and writer for the
// BMP format, and a bitmap class with a canvas that draws on it. Pixels live in a shared image
// record, and a handle, a canvas device context and a one-bit mask hang off it. Loading parses the
// whole stream into a new record, which ReplaceImage then swaps in, reselecting it into the canvas
// before the old handle is deleted. Pixel memory is created on demand through Image(), so a bitmap
// can have a size without pixels. Changed drops the cached mask before it notifies listeners.
VYX_IMPLEMENT_CLASS(TGraphic)
VYX_IMPLEMENT_CLASS(TBitmap)
VYX_IMPLEMENT_CLASS(TBitmapCanvas)

std::shared_ptr<HBITMAP__> VyxConvertBitmap(const HBITMAP__& Src, int BitCount, bool IsDIB,
                                            const std::vector<RGBQUAD>* Palette, bool BitFields565);

// ---- Stream helpers ----

std::vector<uint8_t> VyxReadRest(TStream* Stream, size_t Limit) {
  std::vector<uint8_t> out;
  if (!Stream) return out;
  uint8_t buf[65536];
  for (;;) {
    Int64 n = Stream->Read(buf, sizeof(buf));
    if (n <= 0) break;
    // The limit is tested before the block is appended, so the result cannot exceed Limit bytes.
    // Exactly Limit bytes is still accepted.
    if (out.size() + size_t(n) > Limit) throw EInvalidGraphic("Picture data is too large");
    out.insert(out.end(), buf, buf + n);
  }
  return out;
}

void VyxWriteAll(TStream* Stream, const void* Data, size_t Count) { Stream->WriteBuffer(Data, Int64(Count)); }

// ---- TGraphic ----

void TGraphic::LoadFromFile(const String& FileName) {
  TFileStream s(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&s);
}

void TGraphic::SaveToFile(const String& FileName) {
  // Into memory first, so that a failing writer leaves the old file whole.
  TMemoryStream m;
  SaveToStream(&m);
  m.SaveToFile(FileName);
}

// Compares the saved forms byte by byte, so two graphics are equal when they would write the same
// stream. The class must match exactly, and two empty graphics of one class count as equal without
// being saved.
bool TGraphic::Equals(TGraphic* Graphic) {
  if (!Graphic || Graphic->ClassType() != ClassType()) return false;
  if (GetEmpty() || Graphic->GetEmpty()) return GetEmpty() && Graphic->GetEmpty();
  TMemoryStream a, b;
  SaveToStream(&a);
  Graphic->SaveToStream(&b);
  return a.GetSize() == b.GetSize() && std::memcmp(a.Memory(), b.Memory(), size_t(a.GetSize())) == 0;
}

void TGraphic::SetSize(Integer AWidth, Integer AHeight) {
  SetWidth(AWidth);
  SetHeight(AHeight);
}

// Setting the flag goes through Changed, so listeners are told. Clearing it is silent.
void TGraphic::SetModified(bool Value) {
  if (Value) Changed(this);
  else FModified = false;
}

void TGraphic::SetTransparent(bool Value) {
  if (Value == FTransparent) return;
  SetTransparentValue(Value);
  Changed(this);
}

void TGraphic::Changed(TObject*) {
  FModified = true;
  OnChange(this);
}

void TGraphic::Progress(TObject* Sender, TProgressStage Stage, Byte PercentDone, bool RedrawNow, const TRect& R,
                        const String& Msg) {
  OnProgress(Sender, Stage, PercentDone, RedrawNow, R, Msg);
}

// ---- BMP ----

namespace {

[[noreturn]] void BadBitmap() { throw EInvalidGraphic("Bitmap image is not valid"); }

constexpr int MaxSide = 32768;

uint32_t Get32(const uint8_t* P) { return uint32_t(P[0]) | (uint32_t(P[1]) << 8) | (uint32_t(P[2]) << 16) | (uint32_t(P[3]) << 24); }
uint16_t Get16(const uint8_t* P) { return uint16_t(P[0] | (P[1] << 8)); }

// One Read has to deliver all N bytes; a short count means a truncated picture and throws. N of
// zero does not touch the stream.
void ReadExact(TStream* S, void* Buf, size_t N) {
  if (N && S->Read(Buf, Int64(N)) != Int64(N)) BadBitmap();
}

int MaskShift(uint32_t M) {
  int s = 0;
  // A zero mask has no set bit, so the loop below would not end without this test.
  if (!M) return 0;
  while (!(M & 1)) { M >>= 1; ++s; }
  return s;
}
int MaskBits(uint32_t M) {
  M >>= MaskShift(M);
  int n = 0;
  while (M & 1) { M >>= 1; ++n; }
  return n;
}
// Extracts one color channel and scales it to 8 bits, using the mask's lowest run of set bits as
// its width. A zero mask must return early, because a width of 0 would keep the widening loop from
// ending.
uint32_t Channel(uint32_t V, uint32_t M) {
  if (!M) return 0;
  int bits = MaskBits(M);
  uint32_t c = (V & M) >> MaskShift(M);
  if (bits >= 8) return c >> (bits - 8);
  // Widen to 8 bits by repeating the top bits.
  uint32_t r = 0;
  int have = 0;
  // For the 5-bit value 10000, two rounds give 1000010000 with 10 bits held, and the final shift
  // by 2 leaves 10000100, or 132. Full scale 31 becomes 255, which a plain left shift would miss.
  while (have < 8) { r = (r << bits) | c; have += bits; }
  return r >> (have - 8);
}

// RLE8 / RLE4 into a bottom-up 8- or 4-bit buffer of Stride bytes a row.
void DecodeRle(const std::vector<uint8_t>& In, int BitCount, int Width, int Height, int Stride, uint8_t* Out) {
  int x = 0, y = 0;  // y counts rows from the bottom
  size_t i = 0;
  auto put = [&](int v) {
    // Pixels beyond the row or the image are dropped and x stays put, so an overlong run is
    // clipped instead of wrapping into the next row.
    if (x >= Width || y >= Height) return;
    uint8_t* row = Out + size_t(y) * size_t(Stride);
    // In 4-bit rows the even pixel takes the high half of the byte and the odd one the low half,
    // and the other half is kept.
    if (BitCount == 8) row[x] = uint8_t(v);
    else row[x >> 1] = (x & 1) ? uint8_t((row[x >> 1] & 0xF0) | (v & 0xF)) : uint8_t((row[x >> 1] & 0x0F) | (v << 4));
    ++x;
  };
  while (i + 1 < In.size() && y < Height) {
    int n = In[i], v = In[i + 1];
    i += 2;
    if (n > 0) {
      // A run of 4-bit pixels alternates the two halves of the value byte: count 5 with value 0x12
      // gives 1, 2, 1, 2, 1.
      for (int k = 0; k < n; ++k) put(BitCount == 8 ? v : ((k & 1) ? (v & 0xF) : (v >> 4)));
      continue;
    }
    // A zero count is an escape: 0 ends the row, 1 ends the picture, 2 moves the position by the
    // next two bytes, and 3 or more is a count of literal pixels.
    if (v == 0) { x = 0; ++y; }
    else if (v == 1) break;
    else if (v == 2) {
      if (i + 1 >= In.size()) BadBitmap();
      x += In[i];
      y += In[i + 1];
      i += 2;
    } else {
      // Literal data is padded to an even number of bytes. Five 4-bit pixels take 3 bytes, so the
      // input advances by 4.
      int bytes = BitCount == 8 ? v : (v + 1) / 2;
      if (i + size_t(bytes) > In.size()) BadBitmap();
      for (int k = 0; k < v; ++k) put(BitCount == 8 ? In[i + size_t(k)] : ((k & 1) ? (In[i + size_t(k / 2)] & 0xF) : (In[i + size_t(k / 2)] >> 4)));
      i += size_t(bytes + (bytes & 1));
    }
  }
}

// Parses strictly forward, in the order file header, info header, masks, color table, gap, pixels.
// The result is a DIB even if the file was compressed or had unusual masks, and bad input throws
// before the caller has anything to replace.
std::shared_ptr<HBITMAP__> ReadBmp(TStream* S) {
  uint8_t fh[14];
  ReadExact(S, fh, 14);
  if (fh[0] != 'B' || fh[1] != 'M') BadBitmap();
  uint32_t fileSize = Get32(fh + 2), offBits = Get32(fh + 10);
  uint8_t ih[124] = {};
  ReadExact(S, ih, 4);
  uint32_t hsize = Get32(ih);
  // Only these header sizes pass, which also keeps the next read inside the 124-byte buffer.
  if (hsize != 12 && hsize != 40 && hsize != 52 && hsize != 56 && hsize != 64 && hsize != 108 && hsize != 124)
    BadBitmap();
  ReadExact(S, ih + 4, hsize - 4);
  int32_t width, height;
  int planes, bc;
  uint32_t comp = BI_RGB, clrUsed = 0, sizeImage = 0;
  if (hsize == 12) {
    // The 12-byte header stores its sides in 16 bits and has no compression or color count, so the
    // defaults above stay in force.
    width = Get16(ih + 4);
    height = int16_t(Get16(ih + 6));
    planes = Get16(ih + 8);
    bc = Get16(ih + 10);
  } else {
    width = int32_t(Get32(ih + 4));
    height = int32_t(Get32(ih + 8));
    planes = Get16(ih + 12);
    bc = Get16(ih + 14);
    comp = Get32(ih + 16);
    sizeImage = Get32(ih + 20);
    clrUsed = Get32(ih + 32);
  }
  bool topDown = height < 0;
  // This must come before the negation below, since INT32_MIN has no positive counterpart in 32
  // bits.
  if (height == INT32_MIN) BadBitmap();
  int h = topDown ? -height : height;
  // The side limit also keeps the stride arithmetic within int: 32768 * 32 + 31 is about a
  // million.
  if (planes != 1 || width <= 0 || h <= 0 || width > MaxSide || h > MaxSide) BadBitmap();
  if (bc != 1 && bc != 4 && bc != 8 && bc != 16 && bc != 24 && bc != 32) BadBitmap();
  bool rle = comp == BI_RLE8 || comp == BI_RLE4;
  if (comp == BI_RLE8 && bc != 8) BadBitmap();
  if (comp == BI_RLE4 && bc != 4) BadBitmap();
  if (comp == BI_BITFIELDS && bc != 16 && bc != 32) BadBitmap();
  if (comp != BI_RGB && !rle && comp != BI_BITFIELDS) BadBitmap();
  // DecodeRle counts rows from the bottom, so a compressed top-down image has no meaning here.
  if (rle && topDown) BadBitmap();
  size_t consumed = 14 + hsize;
  uint32_t masks[3] = {0, 0, 0};
  if (comp == BI_BITFIELDS) {
    // From 52 bytes up the masks are part of the header already read. With a 40-byte header they
    // follow it as 12 extra bytes, which must be added to consumed for the gap below to come out
    // right.
    if (hsize >= 52) {
      for (int k = 0; k < 3; ++k) masks[k] = Get32(ih + 40 + 4 * k);
    } else {
      uint8_t m[12];
      ReadExact(S, m, 12);
      consumed += 12;
      for (int k = 0; k < 3; ++k) masks[k] = Get32(m + 4 * k);
    }
  } else if (bc == 16) {
    // Without explicit masks, 16-bit pixels hold 5 bits per channel.
    masks[0] = 0x7C00; masks[1] = 0x03E0; masks[2] = 0x001F;
  } else if (bc == 32) {
    masks[0] = 0xFF0000; masks[1] = 0xFF00; masks[2] = 0xFF;
  }
  std::vector<RGBQUAD> pal;
  if (bc <= 8) {
    // A color count of zero means a full table, for example 16 entries at 4 bits.
    size_t n = clrUsed ? clrUsed : (size_t(1) << bc);
    if (n > (size_t(1) << bc)) BadBitmap();
    size_t entry = hsize == 12 ? 3 : 4;
    std::vector<uint8_t> raw(n * entry);
    ReadExact(S, raw.data(), raw.size());
    consumed += raw.size();
    for (size_t i = 0; i < n; ++i) pal.push_back(RGBQUAD{raw[i * entry], raw[i * entry + 1], raw[i * entry + 2], 0});
    // A short table is filled up with black, so each index that a pixel can hold has an entry.
    pal.resize(size_t(1) << bc, RGBQUAD{0, 0, 0, 0});
  }
  // Skip to the pixels when the header says they start later.
  if (offBits > consumed) {
    // The gap is read and thrown away, not sought over, so it is capped at 16 MiB. An offset
    // smaller than what was already consumed is ignored.
    if (offBits - consumed > (1u << 24)) BadBitmap();
    std::vector<uint8_t> gap(offBits - consumed);
    ReadExact(S, gap.data(), gap.size());
    consumed = offBits;
  }
  // Rows are padded to 4 bytes: 10 pixels at 24 bits are 240 bits, which rounds up to 8 words or
  // 32 bytes.
  int stride = ((width * bc + 31) / 32) * 4;
  size_t dataSize = size_t(stride) * size_t(h);
  if (rle) {
    // Compressed data has no size that follows from the dimensions, so it comes from the header or
    // else from the rest of the file size. The cap keeps a wrong header from causing a huge
    // allocation.
    dataSize = sizeImage;
    if (!dataSize && fileSize > consumed) dataSize = fileSize - consumed;
    if (!dataSize || dataSize > size_t(stride) * size_t(h) * 3 + 1024) BadBitmap();
  }
  std::vector<uint8_t> data(dataSize);
  ReadExact(S, data.data(), dataSize);

  bool plain16 = bc == 16 && ((masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x1F) ||
                              (masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x1F));
  bool plain32 = bc == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF;
  // Pixels with unusual masks are widened to 32 bits; the other layouts keep their depth and can
  // be copied row by row.
  int outBc = (bc == 16 && !plain16) || (bc == 32 && !plain32) ? 32 : bc;
  auto img = VyxNewBitmap(width, h, outBc, true, false);
  if (!img) BadBitmap();
  if (bc <= 8) img->Palette = pal;
  if (bc == 16 && plain16 && masks[1] == 0x07E0) {
    img->BitFields = true;
    img->Masks[0] = 0xF800; img->Masks[1] = 0x07E0; img->Masks[2] = 0x1F;
  }
  if (rle) {
    DecodeRle(data, bc, width, h, stride, img->Bits);
    return img;
  }
  for (int r = 0; r < h; ++r) {
    const uint8_t* src = data.data() + size_t(r) * size_t(stride);
    int y = topDown ? r : h - 1 - r;  // row from the top
    uint8_t* dst = img->Row(y);
    if (outBc == bc) {
      // Copies a full padded row, so rows of the new image must be at least as long as the file
      // stride computed above.
      std::memcpy(dst, src, size_t(stride));
      continue;
    }
    uint32_t* d = reinterpret_cast<uint32_t*>(dst);
    for (int x = 0; x < width; ++x) {
      uint32_t v = bc == 16 ? Get16(src + 2 * x) : Get32(src + 4 * x);
      // The top byte stays zero on this path, while a 32-bit image with ordinary masks is copied
      // with its top byte intact.
      d[x] = (Channel(v, masks[0]) << 16) | (Channel(v, masks[1]) << 8) | Channel(v, masks[2]);
    }
  }
  return img;
}

// Writes a 40-byte header and bottom-up rows, whatever the form the image was loaded from. All of
// it is built in memory and sent with one write.
void WriteBmp(TStream* S, const HBITMAP__& Img) {
  int bc = Img.BitCount;
  bool fields = bc == 16 && Img.BitFields;
  // Four bytes for each of the 2^bc colors, or three masks. At 8 bits that is 1024 bytes, which
  // puts the pixels at offset 1078.
  uint32_t palSize = bc <= 8 ? uint32_t(4u << bc) : fields ? 12 : 0;
  uint32_t stride = uint32_t(Img.Stride);
  uint32_t dataSize = stride * uint32_t(Img.Height);
  uint32_t off = 14 + 40 + palSize;
  std::vector<uint8_t> out;
  out.reserve(off + dataSize);
  auto p16 = [&](uint32_t v) { out.push_back(uint8_t(v)); out.push_back(uint8_t(v >> 8)); };
  auto p32 = [&](uint32_t v) { p16(v & 0xFFFF); p16(v >> 16); };
  out.push_back('B');
  out.push_back('M');
  p32(off + dataSize);
  p32(0);
  p32(off);
  p32(40);
  p32(uint32_t(Img.Width));
  p32(uint32_t(Img.Height));
  p16(1);
  p16(uint32_t(bc));
  p32(fields ? BI_BITFIELDS : BI_RGB);
  p32(dataSize);
  p32(3780);  // 96 dpi
  p32(3780);
  // Zero colors used stands for a full table, so the palette below has to be padded to exactly 1
  // << bc entries.
  p32(0);
  p32(0);
  if (bc <= 8) {
    std::vector<RGBQUAD> pal = Img.Palette;
    pal.resize(size_t(1) << bc, RGBQUAD{0, 0, 0, 0});
    for (const RGBQUAD& q : pal) {
      out.push_back(q.rgbBlue);
      out.push_back(q.rgbGreen);
      out.push_back(q.rgbRed);
      out.push_back(0);
    }
  } else if (fields) {
    for (uint32_t m : Img.Masks) p32(m);
  }
  for (int y = Img.Height - 1; y >= 0; --y) {
    const uint8_t* row = Img.Row(y);
    out.insert(out.end(), row, row + stride);
  }
  VyxWriteAll(S, out.data(), out.size());
}

}  // namespace

// ---- TBitmap ----

TBitmap::TBitmap() = default;

TBitmap::TBitmap(Integer AWidth, Integer AHeight) { SetSize(AWidth, AHeight); }

// The canvas goes first because its destructor takes the bitmap out of the device context, which
// must happen before the handle is deleted.
TBitmap::~TBitmap() {
  delete FCanvas;
  FCanvas = nullptr;
  FreeMask();
  if (FHandle) DeleteObject(FHandle);
  if (FPalette) DeleteObject(FPalette);
}

// Creates 32-bit pixels of the current size on first use, without a change notification. The
// pointer is borrowed, and a later ReplaceImage may free what it points to.
HBITMAP__* TBitmap::Image() {
  if (!FImage) NewImage(FWidth, FHeight, 32, FHandleType == bmDIB);
  return FImage.get();
}

void TBitmap::FreeMask() {
  if (FMaskHandle) DeleteObject(FMaskHandle);
  FMaskHandle = nullptr;
  FMaskValid = false;
}

// Central swap for the pixels: takes over NewHandle, or makes a handle if none is given, and
// updates size and kind from the image. It does not call Changed, which is left to the callers.
void TBitmap::ReplaceImage(std::shared_ptr<HBITMAP__> NewImg, HBITMAP NewHandle) {
  HBITMAP old = FHandle;
  FImage = std::move(NewImg);
  FHandle = FImage ? (NewHandle ? NewHandle : VyxHandle(FImage)) : nullptr;
  FWidth = FImage ? FImage->Width : 0;
  FHeight = FImage ? FImage->Height : 0;
  if (FImage) FHandleType = FImage->IsDIB ? bmDIB : bmDDB;
  // The canvas must let go of the old bitmap before the next line deletes it.
  if (FCanvas) FCanvas->Reselect();
  if (old && old != FHandle) DeleteObject(old);
  FreeMask();
}

void TBitmap::NewImage(Integer AWidth, Integer AHeight, Integer BitCount, bool IsDIB,
                       const std::vector<RGBQUAD>* Palette) {
  auto img = VyxNewBitmap(AWidth, AHeight, BitCount, IsDIB, false);
  if (!img) throw EOutOfResources("Out of system resources");
  if (Palette && BitCount <= 8 && !Palette->empty()) img->Palette = *Palette;
  ReplaceImage(img, nullptr);
}

// Does nothing if the format already matches, flips only the kind if the depth matches, and
// otherwise builds a new image. At 16 bits a mere change of kind also rebuilds, since the 555 and
// 565 layouts differ. Callers send the notification.
void TBitmap::Convert(Integer BitCount, bool IsDIB, bool BitFields565) {
  HBITMAP__* cur = Image();
  if (cur->BitCount == BitCount && cur->IsDIB == IsDIB && (BitCount != 16 || Is565Format(cur) == BitFields565)) return;
  if (cur->BitCount == BitCount && BitCount != 16) {
    cur->IsDIB = IsDIB;  // same memory layout: only the kind changes
    FHandleType = IsDIB ? bmDIB : bmDDB;
    return;
  }
  std::vector<RGBQUAD> pal = VyxDefaultPalette(BitCount);
  auto img = VyxConvertBitmap(*cur, BitCount, IsDIB, &pal, BitFields565);
  if (!img) throw EOutOfResources("Out of system resources");
  ReplaceImage(img, nullptr);
}

bool TBitmap::Is565Format(const HBITMAP__* Img) { return Img->BitFields && Img->Masks[1] == 0x07E0; }

void TBitmap::Assign(TPersistent* Source) {
  if (!Source) {
    ReplaceImage(nullptr, nullptr);
    FWidth = FHeight = 0;
    Changed(this);
    return;
  }
  if (auto* b = dynamic_cast<TBitmap*>(Source)) {
    if (b == this) return;
    if (b->FImage) {
      auto copy = std::make_shared<HBITMAP__>(*b->FImage);
      copy->Stock = false;
      // Copies four bytes beyond the last row, so a pixel buffer must have that much slack. Bits
      // is then repointed, as the copied record still refers to the source's pixels.
      copy->Storage.assign(b->FImage->Bits, b->FImage->Bits + size_t(b->FImage->Stride) * size_t(b->FImage->Height) + 4);
      copy->Bits = copy->Storage.data();
      ReplaceImage(copy, nullptr);
    } else {
      ReplaceImage(nullptr, nullptr);
      // A source without pixels hands over only its size; Image() allocates them when needed.
      FWidth = b->FWidth;
      FHeight = b->FHeight;
    }
    FHandleType = b->FHandleType;
    FTransparentColor = b->FTransparentColor;
    FTransparentMode = b->FTransparentMode;
    FTransparent = b->FTransparent;
    FAlphaFormat = b->FAlphaFormat;
    Changed(this);
    return;
  }
  inherited::Assign(Source);
}

void TBitmap::Changed(TObject* Sender) {
  FreeMask();
  inherited::Changed(Sender);
}

bool TBitmap::DoGetEmpty() { return FWidth == 0 || FHeight == 0; }

// Negative sides become 0. The depth, kind, palette and masks are kept, and the overlapping pixels
// are carried over as 32-bit values one row at a time.
void TBitmap::SetSize(Integer AWidth, Integer AHeight) {
  AWidth = std::max(0, AWidth);
  AHeight = std::max(0, AHeight);
  if (FImage && AWidth == FWidth && AHeight == FHeight) return;
  int bc = FImage ? FImage->BitCount : 32;
  bool dib = FImage ? FImage->IsDIB : FHandleType == bmDIB;
  auto img = VyxNewBitmap(AWidth, AHeight, bc, dib, false);
  if (!img) throw EOutOfResources("Out of system resources");
  if (FImage) {
    img->Palette = FImage->Palette;
    img->BitFields = FImage->BitFields;
    std::memcpy(img->Masks, FImage->Masks, sizeof(img->Masks));
    // The old pixels stay in the top-left corner.
    int w = std::min(AWidth, FWidth), h = std::min(AHeight, FHeight);
    std::vector<uint32_t> row(static_cast<size_t>(std::max(w, 1)));
    for (int y = 0; y < h; ++y) {
      FImage->ReadRow(y, 0, w, row.data());
      img->WriteRow(y, 0, w, row.data());
    }
  }
  ReplaceImage(img, nullptr);
  Changed(this);
}

TCanvas* TBitmap::GetCanvas() {
  if (!FCanvas) FCanvas = new TBitmapCanvas(this);
  return FCanvas;
}

HBITMAP TBitmap::GetHandle() {
  Image();
  return FHandle;
}

// The bitmap takes ownership of the handle and shares its image without copying. An unknown handle
// throws before anything is changed.
void TBitmap::SetHandle(HBITMAP AHandle) {
  if (AHandle == FHandle) return;
  if (!AHandle) {
    ReplaceImage(nullptr, nullptr);
    FWidth = FHeight = 0;
    Changed(this);
    return;
  }
  auto img = VyxLookup<HBITMAP__>(AHandle);
  if (!img) throw EInvalidGraphic("Invalid bitmap handle");
  ReplaceImage(img, AHandle);
  Changed(this);
}

HBITMAP TBitmap::ReleaseHandle() {
  HBITMAP h = GetHandle();
  // Keep a private copy so the bitmap stays usable.
  auto copy = std::make_shared<HBITMAP__>(*FImage);
  copy->Storage.assign(FImage->Bits, FImage->Bits + size_t(FImage->Stride) * size_t(FImage->Height) + 4);
  copy->Bits = copy->Storage.data();
  // With FHandle cleared, ReplaceImage sees no old handle to delete, yet it still moves the canvas
  // over to the copy, so the released bitmap is no longer selected there.
  FHandle = nullptr;  // the caller owns h now
  ReplaceImage(copy, nullptr);
  return h;
}

// Builds a one-bit mask that is white where a pixel has the transparent color and black elsewhere,
// and caches it until FreeMask. The bitmap keeps ownership; ReleaseMaskHandle passes it on.
HBITMAP TBitmap::GetMaskHandle() {
  if (FMaskValid && FMaskHandle) return FMaskHandle;
  HBITMAP__* img = Image();
  auto mask = VyxNewBitmap(FWidth, FHeight, 1, false, false);
  if (!mask) return nullptr;
  uint32_t key = VyxPixelOf(COLORREF(ColorToRGB(GetTransparentColor())));
  std::vector<uint32_t> row(static_cast<size_t>(std::max(FWidth, 1)));
  for (int y = 0; y < FHeight; ++y) {
    img->ReadRow(y, 0, FWidth, row.data());
    // Only the low 24 bits are compared, so alpha does not affect the match.
    for (auto& p : row) p = (p & 0xFFFFFF) == key ? 0xFFFFFF : 0;
    mask->WriteRow(y, 0, FWidth, row.data());
  }
  if (FMaskHandle) DeleteObject(FMaskHandle);
  FMaskHandle = VyxHandle(mask);
  FMaskValid = true;
  return FMaskHandle;
}

// Takes ownership of the given mask, which lasts until the next change of the bitmap discards it.
void TBitmap::SetMaskHandle(HBITMAP AHandle) {
  if (FMaskHandle && FMaskHandle != AHandle) DeleteObject(FMaskHandle);
  FMaskHandle = AHandle;
  FMaskValid = AHandle != nullptr;
}

HBITMAP TBitmap::ReleaseMaskHandle() {
  HBITMAP h = GetMaskHandle();
  FMaskHandle = nullptr;
  FMaskValid = false;
  return h;
}

// Replaces the bitmap by its own mask. The mask is released first, or the swap in SetHandle would
// delete it, and the color settings are restored before SetHandle notifies listeners.
void TBitmap::Mask(TColor TransparentColor) {
  TColor keep = FTransparentColor;
  TTransparentMode keepMode = FTransparentMode;
  SetTransparentColor(TransparentColor);
  HBITMAP m = ReleaseMaskHandle();
  FTransparentColor = keep;
  FTransparentMode = keepMode;
  SetHandle(m);
}

TBitmapHandleType TBitmap::GetHandleType() { return FImage ? (FImage->IsDIB ? bmDIB : bmDDB) : FHandleType; }

void TBitmap::SetHandleType(TBitmapHandleType Value) {
  if (Value == GetHandleType()) return;
  if (!FImage) {
    FHandleType = Value;
    return;
  }
  int bc = FImage->BitCount;
  // A DDB is kept at 1 or 32 bits, so a 24-bit DIB becomes a 32-bit DDB.
  if (Value == bmDDB && bc != 1 && bc != 32) bc = 32;
  Convert(bc, Value == bmDIB, Is565Format(FImage.get()));
  Changed(this);
}

TPixelFormat TBitmap::GetPixelFormat() {
  if (!FImage) return FHandleType == bmDIB ? pf32bit : pfDevice;
  if (!FImage->IsDIB) return FImage->BitCount == 1 ? pf1bit : pfDevice;
  switch (FImage->BitCount) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    case 16: return Is565Format(FImage.get()) ? pf16bit : pf15bit;
    case 24: return pf24bit;
    case 32: return pf32bit;
    default: return pfCustom;
  }
}

void TBitmap::SetPixelFormat(TPixelFormat Value) {
  // A one-bit DDB also reports pf1bit, so asking for pf1bit leaves it a DDB.
  if (Value == GetPixelFormat() || Value == pfCustom) return;
  switch (Value) {
    case pfDevice: Convert(32, false); break;
    case pf1bit: Convert(1, true); break;
    case pf4bit: Convert(4, true); break;
    case pf8bit: Convert(8, true); break;
    case pf15bit: Convert(16, true, false); break;
    case pf16bit: Convert(16, true, true); break;
    case pf24bit: Convert(24, true); break;
    case pf32bit: Convert(32, true); break;
    default: break;
  }
  Changed(this);
}

bool TBitmap::GetMonochrome() { return FImage && FImage->BitCount == 1; }

void TBitmap::SetMonochrome(bool Value) {
  if (Value == GetMonochrome()) return;
  // Monochrome here means a one-bit DDB, whereas pf1bit in SetPixelFormat makes a DIB.
  if (Value) Convert(1, false);
  else Convert(32, false);
  Changed(this);
}

// Gives direct access to a row, allocating pixels if needed and turning a DDB into a DIB in place.
// The cached mask is dropped because the caller may write through the pointer, but no notification
// is sent.
void* TBitmap::ScanLine(Integer Row) {
  HBITMAP__* img = Image();
  if (Row < 0 || Row >= FHeight) throw EInvalidGraphicOperation("Scan line index out of range");
  if (!img->IsDIB) {
    img->IsDIB = true;
    FHandleType = bmDIB;
  }
  FreeMask();
  return img->Row(Row);
}

TColor TBitmap::GetTransparentColor() {
  if (FTransparentMode == tmFixed && FTransparentColor != clDefault) return FTransparentColor;
  // Must precede the pixel lookup, which would otherwise ask for row -1 of an image with no
  // height.
  if (GetEmpty()) return clDefault;
  if (GetMonochrome()) return clWhite;
  return TColor(VyxColorOf(Image()->GetPix(0, FHeight - 1) & 0xFFFFFF));
}

void TBitmap::SetTransparentColor(TColor Value) {
  if (Value == FTransparentColor && FTransparentMode == tmFixed) return;
  FTransparentColor = Value;
  FTransparentMode = Value == clDefault ? tmAuto : tmFixed;
  Changed(this);
}

void TBitmap::SetTransparentMode(TTransparentMode Value) {
  if (Value == FTransparentMode) return;
  if (Value == tmAuto) FTransparentColor = clDefault;
  else FTransparentColor = GetTransparentColor();
  FTransparentMode = Value;
  Changed(this);
}

HPALETTE TBitmap::GetPalette() {
  if (!FImage || FImage->BitCount > 8) return nullptr;
  if (!FPalette) {
    std::vector<uint8_t> buf(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = WORD(FImage->Palette.size());
    for (size_t i = 0; i < FImage->Palette.size(); ++i) {
      const RGBQUAD& q = FImage->Palette[i];
      lp->palPalEntry[i] = PALETTEENTRY{q.rgbRed, q.rgbGreen, q.rgbBlue, 0};
    }
    FPalette = CreatePalette(lp);
  }
  return FPalette;
}

// Overwrites only the entries both palettes have, so 16 colors given to a 256-color image change
// the first 16. On success the bitmap owns the handle; with an unknown handle or more than 8 bits
// nothing is taken.
void TBitmap::SetPalette(HPALETTE Value) {
  auto p = VyxLookup<HPALETTE__>(Value);
  if (!p) return;
  HBITMAP__* img = Image();
  if (img->BitCount > 8) return;
  for (size_t i = 0; i < img->Palette.size() && i < p->Entries.size(); ++i)
    img->Palette[i] = RGBQUAD{p->Entries[i].peBlue, p->Entries[i].peGreen, p->Entries[i].peRed, 0};
  if (FPalette && FPalette != Value) DeleteObject(FPalette);
  FPalette = Value;
  FPaletteModified = true;
  Changed(this);
}

void TBitmap::Dormant() { FreeMask(); }

void TBitmap::FreeImage() { FreeMask(); }

void TBitmap::LoadFromStream(TStream* Stream) {
  // Parsing finishes before the swap, so a bad stream throws and leaves the current picture in
  // place.
  auto img = ReadBmp(Stream);
  ReplaceImage(img, nullptr);
  Changed(this);
}

void TBitmap::SaveToStream(TStream* Stream) {
  if (GetEmpty()) return;
  WriteBmp(Stream, *Image());
}

void TBitmap::LoadFromResourceName(THandle, const String& ResName) {
  throw EResNotFound("Resource %s not found", {ResName});
}

void TBitmap::Draw(TCanvas* ACanvas, const TRect& Rect) {
  if (GetEmpty() || !ACanvas) return;
  HDC dst = ACanvas->GetHandle();
  HDC src = GetCanvas()->GetHandle();
  int w = Rect.Right - Rect.Left, h = Rect.Bottom - Rect.Top;
  // Alpha takes precedence over the transparent color, and the canvas copy mode counts only in the
  // plain stretch at the end.
  if (FAlphaFormat != afIgnored && Image()->BitCount == 32) {
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    if (FAlphaFormat == afDefined) {
      // Straight alpha: premultiply a copy.
      TBitmap tmp;
      tmp.Assign(this);
      HBITMAP__* t = tmp.Image();
      for (int y = 0; y < FHeight; ++y) {
        uint32_t* r = t->Row32(y);
        for (int x = 0; x < FWidth; ++x) {
          uint32_t p = r[x], a = p >> 24;
          // Adding 127 rounds to nearest: 200 at alpha 128 gives 25727 / 255, or 100. The work is
          // done on a copy because AlphaBlend expects premultiplied colors while this bitmap keeps
          // straight ones.
          uint32_t rr = (((p >> 16) & 0xFF) * a + 127) / 255, gg = (((p >> 8) & 0xFF) * a + 127) / 255,
                   bb = ((p & 0xFF) * a + 127) / 255;
          r[x] = (a << 24) | (rr << 16) | (gg << 8) | bb;
        }
      }
      AlphaBlend(dst, Rect.Left, Rect.Top, w, h, tmp.GetCanvas()->GetHandle(), 0, 0, FWidth, FHeight, bf);
    } else {
      AlphaBlend(dst, Rect.Left, Rect.Top, w, h, src, 0, 0, FWidth, FHeight, bf);
    }
    return;
  }
  if (FTransparent) {
    TransparentBlt(dst, Rect.Left, Rect.Top, w, h, src, 0, 0, FWidth, FHeight,
                   UINT(ColorToRGB(GetTransparentColor())));
    return;
  }
  StretchBlt(dst, Rect.Left, Rect.Top, w, h, src, 0, 0, FWidth, FHeight, DWORD(ACanvas->GetCopyMode()));
}

// ---- TBitmapCanvas ----

TBitmapCanvas::TBitmapCanvas(TBitmap* ABitmap) : FBitmap(ABitmap) {}

TBitmapCanvas::~TBitmapCanvas() {
  // Detaches the context from the base canvas before it is deleted below.
  SetHandle(nullptr);
  if (FDC) {
    if (FOldBitmap) SelectObject(FDC, FOldBitmap);
    DeleteDC(FDC);
  }
}

void TBitmapCanvas::CreateHandle() {
  if (!FDC) FDC = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(FDC, FBitmap->GetHandle());
  // Only the first selection returns the context's original bitmap; later ones return this class's
  // own, which must not replace it.
  if (!FOldBitmap) FOldBitmap = old;
  SetHandle(FDC);
}

// Called by ReplaceImage while the old handle still exists. Without a context there is nothing to
// move, and CreateHandle will pick up the current handle; without an image the original bitmap
// goes back in.
void TBitmapCanvas::Reselect() {
  if (!FDC) return;
  if (FBitmap->FImage) SelectObject(FDC, FBitmap->FHandle);
  else if (FOldBitmap) SelectObject(FDC, FOldBitmap);
}

void TBitmapCanvas::Changed() {
  // Drawing on the canvas counts as a change of the bitmap, so its mask is dropped and its
  // listeners hear of it before the canvas's own handling runs.
  FBitmap->Changed(FBitmap);
  inherited::Changed();
}
