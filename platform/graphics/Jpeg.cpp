// JPEG reading and writing through libjpeg-turbo.
#include "Jpeg.h"

#include <cstdio>
#include <csetjmp>
#include <cstring>

#include <jpeglib.h>

#include "GdiInternal.h"

// Keeps a picture in two forms, the compressed bytes in FData and a pf24bit bitmap in FBitmap, and
// converts one into the other when it is needed. Loading fills FData and decodes it at once;
// assigning a bitmap fills FBitmap and clears FData, so that the next save has to compress. When
// FData is not empty it is the source, and FBitmap can be dropped and decoded again after a change
// of scale or grayscale. Decode and Compress both turn a libjpeg error into EJPEG by way of TErr,
// ErrorExit and setjmp.
VYX_IMPLEMENT_CLASS(EJPEG)
VYX_IMPLEMENT_CLASS(TJPEGImage)

namespace {

// Mgr has to stay the first member: libjpeg hands back only a pointer to it, and ErrorExit casts
// that pointer to the whole TErr.
struct TErr {
  jpeg_error_mgr Mgr;
  jmp_buf Jump;
  int Code = 0;
};

// libjpeg requires that error_exit does not return, so this jumps back to the setjmp in Decode or
// Compress, with the message code kept for the exception.
void ErrorExit(j_common_ptr C) {
  auto* e = reinterpret_cast<TErr*>(C->err);
  e->Code = e->Mgr.msg_code;
  longjmp(e->Jump, 1);
}

void Silent(j_common_ptr, int) {}

// The length of the JPEG stream at the start of Data: up to and including the EOI marker, or all of it.
size_t JpegLength(const std::vector<uint8_t>& Data) {
  size_t i = 2;
  while (i + 4 <= Data.size()) {
    if (Data[i] != 0xFF) return Data.size();
    uint8_t m = Data[i + 1];
    if (m == 0xD9) return i + 2;
    if (m == 0xFF) { ++i; continue; }
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) { i += 2; continue; }
    // The length field counts its own two bytes but not the marker: FF E0 00 10 at i = 2 gives len
    // = 16 and the next marker at 20.
    size_t len = (size_t(Data[i + 2]) << 8) | Data[i + 3];
    i += 2 + len;
    if (m == 0xDA) {
      // Entropy-coded data: scan for the next marker that is not a stuffed byte or a restart.
      while (i + 1 < Data.size() && !(Data[i] == 0xFF && Data[i + 1] != 0 && !(Data[i + 1] >= 0xD0 && Data[i + 1] <= 0xD7)))
        ++i;
    }
  }
  return Data.size();
}

}  // namespace

TJPEGImage::TJPEGImage() = default;

TJPEGImage::~TJPEGImage() { delete FBitmap; }

void TJPEGImage::Assign(TPersistent* Source) {
  if (auto* j = dynamic_cast<TJPEGImage*>(Source)) {
    FData = j->FData;
    FWidth = j->FWidth;
    FHeight = j->FHeight;
    FQuality = j->FQuality;
    FGrayscale = j->FGrayscale;
    FProgressive = j->FProgressive;
    FScale = j->FScale;
    delete FBitmap;
    FBitmap = nullptr;
    if (FData.empty() && j->FBitmap) {
      FBitmap = new TBitmap;
      FBitmap->Assign(j->FBitmap);
    }
    Changed(this);
    return;
  }
  if (auto* b = dynamic_cast<TBitmap*>(Source)) {
    // The picture is compressed when it is saved.
    delete FBitmap;
    FBitmap = new TBitmap;
    FBitmap->Assign(b);
    FBitmap->SetPixelFormat(pf24bit);
    FData.clear();
    FWidth = b->GetWidth();
    FHeight = b->GetHeight();
    Changed(this);
    return;
  }
  inherited::Assign(Source);
}

void TJPEGImage::AssignTo(TPersistent* Dest) {
  if (auto* b = dynamic_cast<TBitmap*>(Dest)) {
    b->Assign(GetBitmap());
    return;
  }
  inherited::AssignTo(Dest);
}

bool TJPEGImage::DoGetEmpty() { return FData.empty() && !FBitmap; }
Integer TJPEGImage::DoGetWidth() { return FWidth; }
Integer TJPEGImage::DoGetHeight() { return FHeight; }
void TJPEGImage::DoSetWidth(Integer) { throw EInvalidGraphicOperation("Cannot change the size of a JPEG image"); }
void TJPEGImage::DoSetHeight(Integer) { throw EInvalidGraphicOperation("Cannot change the size of a JPEG image"); }

void TJPEGImage::SetCompressionQuality(Integer Value) { FQuality = Value < 1 ? 1 : Value > 100 ? 100 : Value; }

void TJPEGImage::SetGrayscale(bool Value) {
  if (Value == FGrayscale) return;
  FGrayscale = Value;
  // Only a picture with compressed data can be decoded again; an assigned bitmap keeps its colours
  // here and turns gray when Compress runs.
  if (!FData.empty()) {
    delete FBitmap;
    FBitmap = nullptr;
  }
  Changed(this);
}

void TJPEGImage::SetScale(TJPEGScale Value) {
  if (Value == FScale) return;
  FScale = Value;
  if (!FData.empty()) {
    delete FBitmap;
    FBitmap = nullptr;
    // Decoded at once, not on demand, because Decode is what sets FWidth and FHeight: a picture
    // 1000 wide at jsQuarter reports 250.
    Decode();
  }
  Changed(this);
}

void TJPEGImage::LoadFromStream(TStream* Stream) {
  Int64 start = Stream->GetPosition();
  std::vector<uint8_t> data = VyxReadRest(Stream);
  if (data.size() < 4 || data[0] != 0xFF || data[1] != 0xD8) throw EJPEG("JPEG error #%d", {52});
  size_t len = JpegLength(data);
  data.resize(len);
  // VyxReadRest took everything left in the stream, so the position is put back to just behind
  // this JPEG for whatever follows it.
  Stream->SetPosition(start + Int64(len));
  std::vector<uint8_t> keep;
  keep.swap(FData);
  // The old bitmap is set aside, not deleted, so that a failed Decode can be undone; FWidth and
  // FHeight need no copy because Decode sets them last.
  TBitmap* keepBmp = FBitmap;
  FBitmap = nullptr;
  FData = std::move(data);
  try {
    Decode();
  } catch (...) {
    FData.swap(keep);
    delete FBitmap;
    FBitmap = keepBmp;
    throw;
  }
  delete keepBmp;
  Changed(this);
}

void TJPEGImage::Decode() {
  jpeg_decompress_struct cinfo;
  TErr err;
  cinfo.err = jpeg_std_error(&err.Mgr);
  err.Mgr.error_exit = ErrorExit;
  err.Mgr.emit_message = Silent;
  std::vector<uint8_t> pixels;
  int w = 0, h = 0;
  // longjmp runs no destructors, so pixels is declared before this point and is freed by the throw
  // below.
  if (setjmp(err.Jump)) {
    jpeg_destroy_decompress(&cinfo);
    throw EJPEG("JPEG error #%d", {err.Code});
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, FData.data(), static_cast<unsigned long>(FData.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = FGrayscale ? JCS_GRAYSCALE : JCS_EXT_BGR;
  cinfo.scale_num = 1;
  cinfo.scale_denom = 1u << unsigned(FScale);
  // Checked on the full size before libjpeg starts decompressing; 16384 x 16384 is exactly 1 << 28
  // and still passes.
  if (uint64_t(cinfo.image_width) * cinfo.image_height > (uint64_t(1) << 28)) {
    err.Code = 42;
    longjmp(err.Jump, 1);
  }
  jpeg_start_decompress(&cinfo);
  w = int(cinfo.output_width);
  h = int(cinfo.output_height);
  int comps = cinfo.output_components;
  pixels.resize(size_t(w) * size_t(h) * size_t(comps));
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = pixels.data() + size_t(cinfo.output_scanline) * size_t(w) * size_t(comps);
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);

  // libjpeg is finished here, so errors from the bitmap can travel as ordinary exceptions, and the
  // members change only once the new bitmap is complete.
  auto* b = new TBitmap;
  try {
    b->SetPixelFormat(pf24bit);
    b->SetSize(w, h);
    for (int y = 0; y < h; ++y) {
      auto* d = static_cast<uint8_t*>(b->ScanLine(y));
      const uint8_t* s = pixels.data() + size_t(y) * size_t(w) * size_t(comps);
      if (comps == 3) {
        std::memcpy(d, s, size_t(w) * 3);
      } else {
        for (int x = 0; x < w; ++x) d[3 * x] = d[3 * x + 1] = d[3 * x + 2] = s[x];
      }
    }
  } catch (...) {
    delete b;
    throw;
  }
  delete FBitmap;
  FBitmap = b;
  FWidth = w;
  FHeight = h;
}

TBitmap* TJPEGImage::GetBitmap() {
  if (!FBitmap) {
    if (FData.empty()) FBitmap = new TBitmap;
    else Decode();
  }
  return FBitmap;
}

void TJPEGImage::Compress() {
  TBitmap* b = GetBitmap();
  if (b->GetEmpty()) return;
  b->SetPixelFormat(pf24bit);
  jpeg_compress_struct cinfo;
  TErr err;
  cinfo.err = jpeg_std_error(&err.Mgr);
  err.Mgr.error_exit = ErrorExit;
  err.Mgr.emit_message = Silent;
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  int w = b->GetWidth(), h = b->GetHeight();
  std::vector<uint8_t> gray;
  if (setjmp(err.Jump)) {
    jpeg_destroy_compress(&cinfo);
    free(mem);
    throw EJPEG("JPEG error #%d", {err.Code});
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &mem, &size);
  cinfo.image_width = JDIMENSION(w);
  cinfo.image_height = JDIMENSION(h);
  cinfo.input_components = FGrayscale ? 1 : 3;
  cinfo.in_color_space = FGrayscale ? JCS_GRAYSCALE : JCS_EXT_BGR;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, FQuality, TRUE);
  if (FProgressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  gray.resize(size_t(w));
  for (int y = 0; y < h; ++y) {
    auto* s = static_cast<uint8_t*>(b->ScanLine(y));
    JSAMPROW row = s;
    if (FGrayscale) {
      // The weights add up to 256 and 128 rounds: white gives (255 * 256 + 128) >> 8 = 255. Bytes
      // are in the order blue, green, red.
      for (int x = 0; x < w; ++x)
        gray[size_t(x)] = uint8_t((s[3 * x] * 29 + s[3 * x + 1] * 150 + s[3 * x + 2] * 77 + 128) >> 8);
      row = gray.data();
    }
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  FData.assign(mem, mem + size);
  free(mem);
}

void TJPEGImage::SaveToStream(TStream* Stream) {
  if (GetEmpty()) return;
  if (FData.empty()) Compress();
  VyxWriteAll(Stream, FData.data(), FData.size());
}

void TJPEGImage::Draw(TCanvas* ACanvas, const TRect& Rect) {
  if (GetEmpty()) return;
  GetBitmap()->Draw(ACanvas, Rect);
}
