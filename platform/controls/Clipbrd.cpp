// The in-process clipboard.
#include "Clipbrd.h"

#include <cstring>
#include <mutex>

#include "SysUtils.h"

VYX_IMPLEMENT_CLASS(TClipboard)

namespace {

// Null stands for the default clipboard, which Clipboard() builds on its first call.
TClipboard*& CurrentClipboard() {
  static TClipboard* c = nullptr;
  return c;
}

}  // namespace

UINT RegisterClipboardFormat(const char* Name) {
  static std::mutex lock;
  static std::map<String, UINT> formats;
  if (!Name || !*Name) return 0;
  std::lock_guard<std::mutex> g(lock);
  String key = UpperCase(Name);
  auto it = formats.find(key);
  if (it != formats.end()) return it->second;
  // Entries are not removed, so the count gives a fresh number each time: the first name gets
  // 0xC000, the second 0xC001.
  UINT id = UINT(0xC000 + formats.size());
  formats.emplace(key, id);
  return id;
}

TClipboard* Clipboard() {
  static TClipboard standard;
  TClipboard* c = CurrentClipboard();
  return c ? c : &standard;
}

// The clipboard passed in is not owned and must outlive its use here. The result is null when the
// default was active, and passing that back restores it.
TClipboard* SetClipboard(TClipboard* NewClipboard) {
  TClipboard* old = CurrentClipboard();
  CurrentClipboard() = NewClipboard;
  return old;
}

TClipboard::~TClipboard() = default;

void TClipboard::Clear() {
  FData.clear();
  FBitmap.reset();
  Changed();
}

bool TClipboard::HasFormat(Word Format) const { return FData.count(Format) != 0; }

// The index follows the map, so formats come in ascending number and not in the order they were
// set.
Word TClipboard::GetFormats(Integer Index) const {
  if (Index < 0 || Index >= GetFormatCount()) throw EListError("List index out of bounds (%d)", {Index});
  auto it = FData.begin();
  std::advance(it, Index);
  return it->first;
}

String TClipboard::GetAsText() const {
  auto it = FData.find(CF_TEXT);
  if (it == FData.end()) return "";
  return String(it->second.begin(), it->second.end());
}

void TClipboard::SetAsText(const String& Value) {
  // Text stops at the first NUL, as a C string on the clipboard does.
  String v = Value.substr(0, Value.find('\0'));
  FData.clear();
  FBitmap.reset();
  FData[CF_TEXT] = std::vector<uint8_t>(v.begin(), v.end());
  Changed();
}

std::vector<uint8_t> TClipboard::GetBuffer(Word Format) const {
  auto it = FData.find(Format);
  return it == FData.end() ? std::vector<uint8_t>() : it->second;
}

void TClipboard::SetBuffer(Word Format, const void* Buffer, Integer Size) {
  auto* p = static_cast<const uint8_t*>(Buffer);
  // No data still leaves an entry, so HasFormat reports the format with an empty buffer.
  FData[Format] = Size > 0 && p ? std::vector<uint8_t>(p, p + Size) : std::vector<uint8_t>();
  Changed();
}

Integer TClipboard::GetTextBuf(char* Buffer, Integer BufSize) const {
  if (!Buffer || BufSize <= 0) return 0;
  String t = GetAsText();
  // One byte is kept for the NUL: a buffer of 5 takes "abcd" of "abcdefg" and the result is 4.
  Integer n = std::min<Integer>(Integer(t.size()), BufSize - 1);
  std::memcpy(Buffer, t.data(), size_t(n));
  Buffer[n] = 0;
  return n;
}

void TClipboard::SetTextBuf(const char* Buffer) { SetAsText(Buffer ? Buffer : ""); }

void TClipboard::Assign(TPersistent* Source) {
  TBitmap* b = dynamic_cast<TBitmap*>(Source);
  if (auto* pic = dynamic_cast<TPicture*>(Source)) b = dynamic_cast<TBitmap*>(pic->GetGraphic());
  // Checked before anything is cleared, so a source that isn't a bitmap leaves the contents alone.
  if (!b) {
    inherited::Assign(Source);
    return;
  }
  FData.clear();
  FBitmap = std::make_unique<TBitmap>();
  FBitmap->Assign(b);
  // The entry is empty and serves just to list the format; the picture itself is in FBitmap.
  FData[CF_BITMAP] = {};
  Changed();
}

// Reached when a bitmap or picture is assigned from the clipboard. Without a bitmap it raises an
// error and leaves Dest as it was.
void TClipboard::AssignTo(TPersistent* Dest) {
  if (auto* b = dynamic_cast<TBitmap*>(Dest)) {
    if (!FBitmap) throw EInvalidGraphic("Unknown picture file extension");
    b->Assign(FBitmap.get());
    return;
  }
  if (auto* pic = dynamic_cast<TPicture*>(Dest)) {
    if (!FBitmap) throw EInvalidGraphic("Unknown picture file extension");
    pic->SetBitmap(FBitmap.get());
    return;
  }
  inherited::AssignTo(Dest);
}
