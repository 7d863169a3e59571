// Clipbrd: the clipboard, kept in the process (the headless backend has no other application to
// share it with). Formats are the Win32 numbers; text is stored in the code page, NUL-free.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "Classes.h"
#include "Graphics.h"

constexpr Word CF_TEXT = 1, CF_BITMAP = 2, CF_METAFILEPICT = 3, CF_DIB = 8, CF_UNICODETEXT = 13,
               CF_ENHMETAFILE = 14, CF_HDROP = 15, CF_LOCALE = 16, CF_DIBV5 = 17;
// A number from 0xC000 up, the same for the same name in any case.
UINT RegisterClipboardFormat(const char* Name);

class TClipboard : public TPersistent {
  VYX_CLASS(TClipboard, TPersistent)
  TClipboard() = default;
  ~TClipboard() override;

  void Open() { ++FOpenCount; }
  void Close() {
    if (FOpenCount > 0) --FOpenCount;
  }
  void Clear();
  bool HasFormat(Word Format) const;
  Integer GetFormatCount() const { return Integer(FData.size()); }
  Word GetFormats(Integer Index) const;
  String GetAsText() const;
  void SetAsText(const String& Value);
  // Raw bytes of a format (empty when absent); setting one keeps the other formats.
  std::vector<uint8_t> GetBuffer(Word Format) const;
  void SetBuffer(Word Format, const void* Buffer, Integer Size);
  Integer GetTextBuf(char* Buffer, Integer BufSize) const;
  void SetTextBuf(const char* Buffer);
  // A bitmap or picture goes in as CF_BITMAP (a copy); Assign to a TBitmap reads it back.
  void Assign(TPersistent* Source) override;
  // Changes made while open count as one (a counter tests read).
  Integer GetChangeCount() const { return FChangeCount; }

 protected:
  void AssignTo(TPersistent* Dest) override;

 private:
  void Changed() { ++FChangeCount; }
  std::map<Word, std::vector<uint8_t>> FData;
  std::unique_ptr<TBitmap> FBitmap;
  Integer FOpenCount = 0;
  Integer FChangeCount = 0;
};

TClipboard* Clipboard();
// Swaps in another clipboard (nullptr: back to the default); returns the previous one.
TClipboard* SetClipboard(TClipboard* NewClipboard);
