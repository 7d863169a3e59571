// INI files: TCustomIniFile, TIniFile (every call goes to the file) and TMemIniFile (the file held
// in memory, written by UpdateFile).
//
// The file is code-page text. Reading accepts CR LF, LF or CR line ends (and a UTF-8 byte-order mark,
// converting the rest from UTF-8); a line is trimmed, ';' starts a comment, "[name]" starts a section,
// and a key line splits at its first '=', key and value trimmed (quotes are kept). A repeated header
// starts a second section: ReadSections lists it again, reads and writes go to the first, and
// EraseSection erases both. A line without '=' belongs to its section as a key-less line. Section
// and key names match case-insensitively on the code page and keep their case; a key written in
// another case takes the new spelling. Values are written as given, blanks included (so they read
// back trimmed from the file).
//
// Writing replaces the file through a temporary file in the same folder: written with CR LF, flushed
// to disk and renamed over the old one, so a crash or a full disk leaves the old file whole. A write
// that fails raises (EIniFileException from TIniFile, EFCreateError from TMemIniFile::UpdateFile).
#pragma once

#include <memory>
#include <vector>

#include "Classes.h"
#include "SysUtils.h"

VYX_EXCEPTION(EIniFileException, Exception)

namespace vyx_detail {
class TIniDocument;
}

class TCustomIniFile : public TObject {
  VYX_CLASS(TCustomIniFile, TObject)
  explicit TCustomIniFile(const String& FileName) : FFileName(FileName) {}
  ~TCustomIniFile() override = default;

  // True when the file holds the section's header, even with no keys under it.
  virtual Boolean SectionExists(const String& Section);
  virtual String ReadString(const String& Section, const String& Ident, const String& Default) = 0;
  // Section, key and value may not hold line breaks, a key no '=' nor a leading '[' or ';', a
  // section no ']': such a write raises EIniFileException and changes nothing.
  virtual void WriteString(const String& Section, const String& Ident, const String& Value) = 0;
  // Decimal, or hex after "$" or "0x"; Default when missing or not a number.
  virtual Integer ReadInteger(const String& Section, const String& Ident, Integer Default);
  virtual void WriteInteger(const String& Section, const String& Ident, Integer Value);
  // ReadInteger(Section, Ident, Default ? 1 : 0) != 0: a number is true unless 0, and anything that
  // is not a number ("yes", "true", "") gives Default. Written as "1" or "0".
  virtual Boolean ReadBool(const String& Section, const String& Ident, Boolean Default);
  virtual void WriteBool(const String& Section, const String& Ident, Boolean Value);
  // Floats, dates and times in FormatSettings' forms; Default when missing or not convertible.
  virtual Double ReadFloat(const String& Section, const String& Ident, Double Default);
  virtual void WriteFloat(const String& Section, const String& Ident, Double Value);
  virtual TDateTime ReadDate(const String& Section, const String& Ident, TDateTime Default);
  virtual void WriteDate(const String& Section, const String& Ident, TDateTime Value);
  virtual TDateTime ReadDateTime(const String& Section, const String& Ident, TDateTime Default);
  virtual void WriteDateTime(const String& Section, const String& Ident, TDateTime Value);
  virtual TDateTime ReadTime(const String& Section, const String& Ident, TDateTime Default);
  virtual void WriteTime(const String& Section, const String& Ident, TDateTime Value);
  // Hex text, two upper-case digits a byte. Reading writes the bytes at the stream's position (up to
  // the first pair that is not hex) and returns their number; a TMemoryStream's position is put
  // back where it was, so the data can be read from it at once. Writing takes the bytes from the
  // stream's position to its end.
  virtual Integer ReadBinaryStream(const String& Section, const String& Name, TStream* Value);
  virtual void WriteBinaryStream(const String& Section, const String& Name, TStream* Value);
  // Each fills Strings after clearing it: key names ("" for a key-less line); section names, each
  // header once, a repeated one again; "key=value" lines and the key-less lines as they are.
  virtual void ReadSection(const String& Section, TStrings* Strings) = 0;
  virtual void ReadSections(TStrings* Strings) = 0;
  virtual void ReadSectionValues(const String& Section, TStrings* Strings) = 0;
  virtual void EraseSection(const String& Section) = 0;
  virtual void DeleteKey(const String& Section, const String& Ident) = 0;
  virtual void UpdateFile() = 0;
  virtual Boolean ValueExists(const String& Section, const String& Ident);
  const String& FileName() const { return FFileName; }
  const String& GetFileName() const { return FFileName; }

 protected:
  String FFileName;
};

// Reads the file on every Read and writes it on every Write, as the Windows profile functions do, so
// that it always shows what another writer left. Comments, blank lines and the lines it does not
// understand stay where they are when it rewrites the file. A missing file reads as empty and is
// created by the first write; a file that exists but cannot be read raises EIniFileException on a
// write rather than being replaced. Writes from threads of one process are serialized; other
// processes writing the same file at the same moment are not coordinated.
class TIniFile : public TCustomIniFile {
  VYX_CLASS(TIniFile, TCustomIniFile)
  explicit TIniFile(const String& FileName) : TCustomIniFile(FileName) {}

  Boolean SectionExists(const String& Section) override;
  String ReadString(const String& Section, const String& Ident, const String& Default) override;
  void WriteString(const String& Section, const String& Ident, const String& Value) override;
  void ReadSection(const String& Section, TStrings* Strings) override;
  void ReadSections(TStrings* Strings) override;
  void ReadSectionValues(const String& Section, TStrings* Strings) override;
  void EraseSection(const String& Section) override;  // does not create the file
  void DeleteKey(const String& Section, const String& Ident) override;
  void UpdateFile() override {}  // every write is already on disk

 private:
  std::unique_ptr<vyx_detail::TIniDocument> Load(bool ForWrite) const;
  void Save(const vyx_detail::TIniDocument& Doc) const;
};

// Holds the whole file in memory: Create reads it (a missing file gives an empty one), and only
// UpdateFile writes it back, as "[section]", its lines and an empty line after each section.
// Destroying a TMemIniFile does not write it; call UpdateFile. Comments are kept, blank lines are
// replaced by the one after each section.
class TMemIniFile : public TCustomIniFile {
  VYX_CLASS(TMemIniFile, TCustomIniFile)
  // Raises EFOpenError when the file exists but cannot be read.
  explicit TMemIniFile(const String& FileName);
  ~TMemIniFile() override;

  void Clear();
  Boolean SectionExists(const String& Section) override;
  String ReadString(const String& Section, const String& Ident, const String& Default) override;
  void WriteString(const String& Section, const String& Ident, const String& Value) override;
  void ReadSection(const String& Section, TStrings* Strings) override;
  void ReadSections(TStrings* Strings) override;
  void ReadSectionValues(const String& Section, TStrings* Strings) override;
  void EraseSection(const String& Section) override;
  void DeleteKey(const String& Section, const String& Ident) override;
  void UpdateFile() override;
  // The contents as the lines UpdateFile writes, and back (SetStrings replaces everything).
  void GetStrings(TStrings* List);
  void SetStrings(TStrings* List);
  // A new file name for UpdateFile; Reload reads the new file in place of the contents.
  void Rename(const String& FileName, Boolean Reload);
  Boolean GetCaseSensitive() const;
  Boolean CaseSensitive() const { return GetCaseSensitive(); }
  void SetCaseSensitive(Boolean Value);

 private:
  std::unique_ptr<vyx_detail::TIniDocument> FDoc;
};
