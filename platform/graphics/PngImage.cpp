// PNG reading and writing through libpng.
#include "PngImage.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

#include "GdiInternal.h"

// Holds a picture in a bitmap that exists from the constructor on, and converts it from and to PNG
// data with libpng. Loading has libpng turn the pixels into four bytes each in a buffer, and
// copies that into a new bitmap which replaces the old one only on success. Saving packs the rows
// into RGB or RGBA, compresses them into memory and then writes the stream in one go. Errors
// inside libpng reach ErrorFn, which jumps back to the setjmp of the running method, and that
// raises EInvalidGraphic.
VYX_IMPLEMENT_CLASS(TPngImage)

namespace {

struct TReadCtx {
  TStream* Stream;
};

void ReadFn(png_structp Png, png_bytep Data, png_size_t Length) {
  auto* c = static_cast<TReadCtx*>(png_get_io_ptr(Png));
  // A short read has to end in png_error, because libpng takes the buffer as full when this
  // returns.
  if (c->Stream->Read(Data, Int64(Length)) != Int64(Length)) png_error(Png, "truncated");
}

void WriteFn(png_structp Png, png_bytep Data, png_size_t Length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(Png));
  out->insert(out->end(), Data, Data + Length);
}

void FlushFn(png_structp) {}

void WarnFn(png_structp, png_const_charp) {}

// libpng does not allow an error handler to return; the jump lands in LoadFromStream or
// SaveToStream, which free the structs.
void ErrorFn(png_structp Png, png_const_charp) { png_longjmp(Png, 1); }

}  // namespace

TPngImage::TPngImage() : FBitmap(new TBitmap) { FBitmap->SetPixelFormat(pf32bit); }

TPngImage::~TPngImage() { delete FBitmap; }

void TPngImage::Assign(TPersistent* Source) {
  if (auto* p = dynamic_cast<TPngImage*>(Source)) {
    FBitmap->Assign(p->FBitmap);
    FCompressionLevel = p->FCompressionLevel;
    Changed(this);
    return;
  }
  if (auto* b = dynamic_cast<TBitmap*>(Source)) {
    FBitmap->Assign(b);
    FBitmap->SetPixelFormat(pf32bit);
    if (b->GetAlphaFormat() == afIgnored) {
      // An opaque picture: make the alpha byte say so.
      for (int y = 0; y < FBitmap->GetHeight(); ++y) {
        auto* row = static_cast<uint32_t*>(FBitmap->ScanLine(y));
        for (int x = 0; x < FBitmap->GetWidth(); ++x) row[x] |= 0xFF000000u;
      }
    }
    Changed(this);
    return;
  }
  inherited::Assign(Source);
}

void TPngImage::AssignTo(TPersistent* Dest) {
  if (auto* b = dynamic_cast<TBitmap*>(Dest)) {
    b->Assign(FBitmap);
    return;
  }
  inherited::AssignTo(Dest);
}

void TPngImage::LoadFromStream(TStream* Stream) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorFn, WarnFn);
  if (!png) throw EInvalidGraphic("PNG image is not valid");
  png_infop info = png_create_info_struct(png);
  TReadCtx ctx{Stream};
  // Declared before setjmp because the jump runs no destructors; the throw after it frees them.
  std::vector<uint8_t> pixels;
  std::vector<png_bytep> rows;
  png_uint_32 w = 0, h = 0;
  int hasAlpha = 0;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    throw EInvalidGraphic("PNG image is not valid");
  }
  png_set_read_fn(png, &ctx, ReadFn);
  png_set_user_limits(png, 32768, 32768);
  png_read_info(png, info);
  w = png_get_image_width(png, info);
  h = png_get_image_height(png, info);
  int ct = png_get_color_type(png, info), depth = png_get_bit_depth(png, info);
  hasAlpha = (ct & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
  // The limits above still allow 32768 x 32768; this holds the buffer of four bytes a pixel to 1
  // GiB.
  if (uint64_t(w) * h > (uint64_t(1) << 28)) png_error(png, "too large");
  // From here to png_read_update_info the transforms bring all input to 8-bit blue, green, red,
  // alpha, which the buffer size below relies on.
  if (depth == 16) png_set_strip_16(png);
  if (ct == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if ((ct == PNG_COLOR_TYPE_GRAY || ct == PNG_COLOR_TYPE_GRAY_ALPHA) && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (ct == PNG_COLOR_TYPE_GRAY || ct == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_bgr(png);
  // Adds an opaque fourth byte to pictures without alpha; those that have one keep theirs.
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  // Lets png_read_image make all passes of an interlaced picture.
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  pixels.resize(size_t(w) * h * 4);
  rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels.data() + size_t(y) * w * 4;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);

  // The structs are gone by now, so a failure from the bitmap is an ordinary exception and FBitmap
  // is still the old picture.
  TBitmap* b = new TBitmap;
  try {
    b->SetPixelFormat(pf32bit);
    b->SetSize(Integer(w), Integer(h));
    for (png_uint_32 y = 0; y < h; ++y) std::memcpy(b->ScanLine(Integer(y)), rows[y], size_t(w) * 4);
    b->SetAlphaFormat(hasAlpha ? afDefined : afIgnored);
  } catch (...) {
    delete b;
    throw;
  }
  delete FBitmap;
  FBitmap = b;
  Changed(this);
}

void TPngImage::SaveToStream(TStream* Stream) {
  if (GetEmpty()) return;
  bool alpha = GetHasAlpha();
  int w = FBitmap->GetWidth(), h = FBitmap->GetHeight();
  const size_t pitch = size_t(w) * (alpha ? 4 : 3);
  // One block for all rows, converted straight from the bitmap's rows.
  std::vector<uint8_t> pixels(pitch * size_t(h));
  HBITMAP__* img = FBitmap->Image();
  std::vector<uint32_t> px(img->BitCount == 32 ? 0 : size_t(w));
  for (int y = 0; y < h; ++y) {
    // Rows of a 32-bit image are read in place; other depths, possible because GetBitmap hands the
    // bitmap out, go through px.
    const uint32_t* src = img->BitCount == 32 ? img->Row32(y) : px.data();
    if (img->BitCount != 32) img->ReadRow(y, 0, w, px.data());
    uint8_t* d = pixels.data() + pitch * size_t(y);
    if (alpha)
      for (int x = 0; x < w; ++x, d += 4) {
        uint32_t p = src[x];
        // PNG wants red first: 0x80FF4020 is written as FF 40 20 80.
        d[0] = uint8_t(p >> 16), d[1] = uint8_t(p >> 8), d[2] = uint8_t(p), d[3] = uint8_t(p >> 24);
      }
    else
      for (int x = 0; x < w; ++x, d += 3) {
        uint32_t p = src[x];
        d[0] = uint8_t(p >> 16), d[1] = uint8_t(p >> 8), d[2] = uint8_t(p);
      }
  }
  std::vector<uint8_t> out;
  // Only a first guess to save reallocations: 100 x 50 with alpha reserves 20000 / 8 + 1024 = 3524
  // bytes, and WriteFn grows the vector as needed.
  out.reserve(pitch * size_t(h) / 8 + 1024);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorFn, WarnFn);
  if (!png) throw EInvalidGraphic("PNG image could not be written");
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> ptrs(static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) ptrs[size_t(y)] = pixels.data() + pitch * size_t(y);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    throw EInvalidGraphic("PNG image could not be written");
  }
  png_set_write_fn(png, &out, WriteFn, FlushFn);
  png_set_compression_level(png, FCompressionLevel);
  // The fast levels are for snapshots: one filter, which is most of what trying all five gains on
  // screen pictures, at a fifth of the filtering work.
  if (FCompressionLevel <= 3) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, ptrs.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // The stream is touched only after libpng has finished, so a failed compression leaves nothing
  // half written.
  VyxWriteAll(Stream, out.data(), out.size());
}

void TPngImage::Draw(TCanvas* ACanvas, const TRect& Rect) {
  if (GetEmpty()) return;
  FBitmap->Draw(ACanvas, Rect);
}
