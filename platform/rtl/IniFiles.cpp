/*
 * INI text is parsed into a TIniDocument, a list of sections holding classified lines, which is
 * searched, changed and turned back into text. TIniFile keeps no document between calls: each
 * operation loads the file afresh, and a change is saved at once under a process-wide lock.
 * TMemIniFile holds one document for its lifetime and touches the disk only when it loads and in
 * UpdateFile. The typed reads and writes of TCustomIniFile all pass through ReadString and
 * WriteString as text. Saving goes through ReplaceFile, which swaps in a complete new file.
 */
#include "IniFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include "CodePage.h"

VYX_IMPLEMENT_CLASS(EIniFileException)
VYX_IMPLEMENT_CLASS(TCustomIniFile)
VYX_IMPLEMENT_CLASS(TIniFile)
VYX_IMPLEMENT_CLASS(TMemIniFile)

namespace vyx_detail {

// The lines of an INI file grouped by section. In verbatim mode (TIniFile) every line keeps its text
// and place unless it is changed; otherwise (TMemIniFile) blank lines are dropped and the file is
// written in the canonical layout.
class TIniDocument {
 public:
  // Key and Value are filled for Entry lines alone. Other is a line that is neither blank,
  // comment, header nor assignment. Changed tells a verbatim document that Raw is out of date and
  // the line must be rebuilt from Key and Value.
  struct TLine {
    enum TKind { Blank, Comment, Entry, Other } Kind;
    String Raw;  // the line as read
    String Key, Value;
    bool Changed = false;
  };
  struct TSection {
    String Name;
    bool Header = false;  // false for the lines before the first section
    // Empty for a section added by Write; its header is then built from Name.
    String HeaderRaw;
    std::vector<TLine> Lines;
  };

  explicit TIniDocument(bool Verbatim) : FVerbatim(Verbatim) {}

  bool CaseSensitive = false;
  // Pointers from Find and FindKey point into these vectors, so adding or erasing sections or
  // lines can invalidate them.
  std::vector<TSection> Sections;

  bool Same(const String& A, const String& B) const { return CaseSensitive ? A == B : AnsiSameText(A, B); }

  // Replaces the whole document. Text with a UTF-8 byte order mark loses the mark and is converted
  // to the code page; other text is taken byte for byte.
  void Parse(String Text) {
    Sections.clear();
    if (Text.size() >= 3 && Text.compare(0, 3, "\xEF\xBB\xBF") == 0) Text = Utf8ToAnsi(Text.substr(3));
    TSection* cur = nullptr;
    size_t i = 0;
    while (i < Text.size()) {
      size_t e = Text.find_first_of("\r\n", i);
      if (e == String::npos) e = Text.size();
      const String raw = Text.substr(i, e - i);
      // CR LF, a lone CR and a lone LF each end one line. A break at the very end of the text adds
      // no empty line after it, so "a=1" with or without a final CR LF parses the same.
      if (e == Text.size()) i = e;
      else if (Text[e] == '\r' && e + 1 < Text.size() && Text[e + 1] == '\n') i = e + 2;
      else i = e + 1;
      AddLine(raw, cur);
    }
  }

  std::vector<String> Lines() const {
    std::vector<String> out;
    for (const TSection& s : Sections) {
      // The section without a header can be left empty when DeleteKey removes its lines or was
      // never more than a holder for them; skipping it avoids a stray blank line at the top.
      if (!FVerbatim && !s.Header && s.Lines.empty()) continue;
      if (s.Header) out.push_back(FVerbatim && !s.HeaderRaw.empty() ? s.HeaderRaw : "[" + s.Name + "]");
      for (const TLine& l : s.Lines) {
        // In verbatim mode an untouched entry falls through to Raw and keeps its spacing, so "a =
        // 1" stays so until its value or spelling changes, when it becomes "a=2".
        if (l.Kind == TLine::Entry && (l.Changed || !FVerbatim)) out.push_back(l.Key + "=" + l.Value);
        else out.push_back(FVerbatim ? l.Raw : Trim(l.Raw));
      }
      if (!FVerbatim) out.push_back("");
    }
    return out;
  }

  String Text() const {
    String t;
    // Parse does not record which line breaks it met, so every line is written with CR LF, the
    // last one included.
    for (const String& l : Lines()) t += l + "\r\n";
    return t;
  }

  // Returns the first section of that name, so reads and writes use it even when the header is
  // repeated further down. Lines before the first header cannot be reached by any name, not even
  // an empty one.
  TSection* Find(const String& Name) {
    for (TSection& s : Sections)
      if (s.Header && Same(s.Name, Name)) return &s;
    return nullptr;
  }

  // The reference stays good until Sections changes again.
  TSection& FindOrAdd(const String& Name) {
    if (TSection* s = Find(Name)) return *s;
    if (FVerbatim && !Sections.empty()) {
      // Keep a blank line between the last section and the new one.
      TSection& last = Sections.back();
      const bool empty = last.Lines.empty() && !last.Header;
      if (!empty && (last.Lines.empty() || last.Lines.back().Kind != TLine::Blank))
        last.Lines.push_back({TLine::Blank, "", "", "", false});
    }
    TSection s;
    s.Name = Name;
    s.Header = true;
    Sections.push_back(std::move(s));
    return Sections.back();
  }

  // Accepts a null section so that the result of Find can be passed straight in. The first of
  // several equal keys wins.
  TLine* FindKey(TSection* S, const String& Key) {
    if (!S) return nullptr;
    for (TLine& l : S->Lines)
      if (l.Kind == TLine::Entry && Same(l.Key, Key)) return &l;
    return nullptr;
  }

  void Write(const String& Section, const String& Key, const String& Value) {
    TSection& s = FindOrAdd(Section);
    if (TLine* l = FindKey(&s, Key)) {
      // Writing the same value in the same spelling leaves the line unmarked, so its original text
      // survives.
      if (l->Value != Value || l->Key != Key) {  // a key written in another case takes the new spelling
        l->Key = Key;
        l->Value = Value;
        l->Changed = true;
      }
      return;
    }
    // After the section's last non-blank line, so that separating blank lines stay at its end.
    size_t at = s.Lines.size();
    while (at > 0 && s.Lines[at - 1].Kind == TLine::Blank) --at;
    // With the lines "a=1" and a blank one, the position steps back from 2 to 1 and the new entry
    // lands between them. Changed must be true because Raw is empty and a verbatim document would
    // otherwise write an empty line.
    s.Lines.insert(s.Lines.begin() + std::ptrdiff_t(at), TLine{TLine::Entry, "", Key, Value, true});
  }

  bool EraseSection(const String& Name) {
    bool any = false;
    // Runs from the end so that erasing a section does not shift the ones still to be checked.
    // Every section of that name goes, repeated headers too.
    for (size_t i = Sections.size(); i-- > 0;)
      if (Sections[i].Header && Same(Sections[i].Name, Name)) {
        Sections.erase(Sections.begin() + std::ptrdiff_t(i));
        any = true;
      }
    return any;
  }

  bool DeleteKey(const String& Section, const String& Key) {
    TSection* s = Find(Section);
    if (!s) return false;
    const size_t before = s->Lines.size();
    // Removes all entries with this key, duplicates included, but only in the first section of
    // that name.
    std::erase_if(s->Lines, [&](const TLine& l) { return l.Kind == TLine::Entry && Same(l.Key, Key); });
    return s->Lines.size() != before;
  }

  // Every header, a repeated one too: it is a section of its own.
  void SectionNames(TStrings* Strings) const {
    for (const TSection& s : Sections)
      if (s.Header) Strings->Add(s.Name);
  }

  // The key names of the section's lines, "" for a line without '='; or the lines themselves.
  void SectionLines(const String& Name, TStrings* Strings, bool Values) {
    const TSection* s = Find(Name);
    if (!s) return;
    // Comments and blank lines are left out of both forms of the list.
    for (const TLine& l : s->Lines) {
      if (l.Kind == TLine::Entry) Strings->Add(Values ? l.Key + "=" + l.Value : l.Key);
      else if (l.Kind == TLine::Other) Strings->Add(Values ? Trim(l.Raw) : String());
    }
  }

 private:
  // The first character is tested before '=' is looked for, so ";a=1" is a comment and "[a=b]" a
  // header. Cur is the section that receives lines and is moved on by each header.
  void AddLine(const String& Raw, TSection*& Cur) {
    const String t = Trim(Raw);
    if (t.empty() && !FVerbatim) return;
    TLine line{TLine::Other, Raw, "", "", false};
    if (t.empty()) {
      line.Kind = TLine::Blank;
    } else if (t[0] == ';') {
      line.Kind = TLine::Comment;
    } else if (t[0] == '[') {
      // Uses the last bracket, so "[a]b]" is named "a]b". Without a closing bracket the rest of
      // the line is the name; text after the bracket is not part of it but stays in HeaderRaw.
      const size_t close = t.rfind(']');
      TSection s;  // a repeated header starts a second section, as it stands in the file
      s.Name = Trim(close == String::npos ? t.substr(1) : t.substr(1, close - 1));
      s.Header = true;
      s.HeaderRaw = Raw;
      Sections.push_back(std::move(s));
      // Taken again after push_back, since the vector may have moved its elements.
      Cur = &Sections.back();
      return;
    } else if (const size_t eq = t.find('='); eq != String::npos) {
      // Splits at the first '=', so "a=b=c" has the key "a" and the value "b=c".
      line.Kind = TLine::Entry;
      line.Key = Trim(t.substr(0, eq));
      line.Value = Trim(t.substr(eq + 1));
    }
    // Lines ahead of the first header need a section to live in; it is created only when such a
    // line turns up.
    if (!Cur) {
      Sections.push_back(TSection{});
      Cur = &Sections.back();
    }
    Cur->Lines.push_back(std::move(line));
  }

  bool FVerbatim;
};

}  // namespace vyx_detail

using vyx_detail::TIniDocument;

namespace {

// Reads the whole file; false with Error set when it cannot (ENOENT when it is missing).
bool ReadWholeFile(const String& FileName, String& Text, int& Error) {
  const int fd = ::open(FileNameToOS(FileName).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    Error = errno;
    return false;
  }
  Text.clear();
  char buf[65536];
  for (;;) {
    // A read may return less than asked for, so the loop goes on until 0 marks the end. A read
    // interrupted by a signal is simply repeated.
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved before close, which could overwrite errno.
      Error = errno;
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    Text.append(buf, size_t(n));
  }
  ::close(fd);
  return true;
}

// write may take only part of the data, so it is called again for the rest. On false, errno still
// holds the reason.
bool WriteAll(int Fd, const String& Text) {
  size_t done = 0;
  while (done < Text.size()) {
    const ssize_t n = ::write(Fd, Text.data() + done, Text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    done += size_t(n);
  }
  return true;
}

// Replaces FileName with Text through a temporary file in the same folder, flushed before the
// rename. Returns 0, or the errno of the step that failed (the old file is then untouched).
int ReplaceFile(const String& FileName, const String& Text) {
  std::string target = FileNameToOS(FileName);
  struct stat st;
  // lstat looks at the link itself, where stat would report on the file behind it.
  const bool existed = ::lstat(target.c_str(), &st) == 0;
  if (existed && S_ISLNK(st.st_mode)) {
    // Write where the link points, keeping the link.
    char* real = ::realpath(target.c_str(), nullptr);
    if (real) {
      target = real;
      std::free(real);
    }
  }
  struct stat old;
  const bool hasOld = ::stat(target.c_str(), &old) == 0;
  if (hasOld && S_ISDIR(old.st_mode)) return EISDIR;
  // The folder keeps its slash: "/a/b.ini" splits into "/a/" and "b.ini". The temporary file must
  // be in that folder because rename cannot move a file between file systems.
  const size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);

  // Gives threads of one process different temporary names; the process id in the name separates
  // processes.
  static std::atomic<unsigned> counter{0};
  std::string tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tmp = (slash == std::string::npos ? std::string() : dir) + "." + base + ".tmp" +
          std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + "-" +
          std::to_string(ts.tv_nsec % 100000);
    // O_EXCL makes open fail rather than reuse an existing file. Only that failure leads to
    // another try with a new name; any other is returned at once.
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return errno;
  }
  if (fd < 0) return EEXIST;
  // The error number is evaluated before the call, so close and unlink cannot change what is
  // returned. Setting fd to -1 after the regular close keeps it from being closed twice.
  auto fail = [&](int e) {
    if (fd >= 0) ::close(fd);
    ::unlink(tmp.c_str());
    return e;
  };
  if (!WriteAll(fd, Text)) return fail(errno);
  // Carries over the permission bits of the old file, as the new one was created with 0666 less
  // the umask. Failure is ignored, and the text is still saved.
  if (hasOld) (void)::fchmod(fd, old.st_mode & 07777);
  // The data must reach the disk before the rename; otherwise a crash could leave the final name
  // on a file with missing content.
  if (::fsync(fd) != 0) return fail(errno);
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return fail(errno);
  if (::rename(tmp.c_str(), target.c_str()) != 0) return fail(errno);
  // Flushing the folder makes the rename itself durable. Its result is ignored because the new
  // file is already in place.
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    (void)::fsync(dfd);
    ::close(dfd);
  }
  return 0;
}

bool HasLineBreak(const String& S) { return S.find_first_of("\r\n") != String::npos; }

// Refuses names that would be parsed back as something else: the key "a=b" with the value "c"
// would return as the key "a" with "b=c". Special characters are looked for in the trimmed names,
// which are what gets stored, but line breaks in the text as passed.
void CheckWrite(const String& Section, const String& Ident, const String& Value) {
  const String s = Trim(Section), k = Trim(Ident);
  if (HasLineBreak(Section) || s.find(']') != String::npos)
    throw EIniFileException(String("Invalid section name '") + Section + "'");
  if (HasLineBreak(Ident) || k.find('=') != String::npos || (!k.empty() && (k[0] == '[' || k[0] == ';')))
    throw EIniFileException(String("Invalid key name '") + Ident + "'");
  if (HasLineBreak(Value)) throw EIniFileException(String("Invalid value for key '") + Ident + "'");
}

int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  return -1;
}

}  // namespace

// ---- TCustomIniFile ----

Boolean TCustomIniFile::SectionExists(const String& Section) {
  // Works from the list of names, so it needs nothing but ReadSections; TIniFile and TMemIniFile
  // look in their document instead.
  TStringList names;
  ReadSections(&names);
  return names.IndexOf(Section) >= 0;
}

Boolean TCustomIniFile::ValueExists(const String& Section, const String& Ident) {
  TStringList keys;
  ReadSection(Section, &keys);
  return keys.IndexOf(Ident) >= 0;
}

Integer TCustomIniFile::ReadInteger(const String& Section, const String& Ident, Integer Default) {
  // A missing key reads as an empty string, which is no number, so it gives Default just as
  // malformed text does.
  return StrToIntDef(ReadString(Section, Ident, ""), Default);
}

void TCustomIniFile::WriteInteger(const String& Section, const String& Ident, Integer Value) {
  WriteString(Section, Ident, IntToStr(Value));
}

Boolean TCustomIniFile::ReadBool(const String& Section, const String& Ident, Boolean Default) {
  // Any non-zero number is true. Text that is not a number, such as "yes", gives Default.
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const String& Section, const String& Ident, Boolean Value) {
  WriteString(Section, Ident, Value ? "1" : "0");
}

Double TCustomIniFile::ReadFloat(const String& Section, const String& Ident, Double Default) {
  const String s = ReadString(Section, Ident, "");
  Double v;
  return !s.empty() && TryStrToFloat(s, v) ? v : Default;
}

void TCustomIniFile::WriteFloat(const String& Section, const String& Ident, Double Value) {
  WriteString(Section, Ident, FloatToStr(Value));
}

TDateTime TCustomIniFile::ReadDate(const String& Section, const String& Ident, TDateTime Default) {
  TDateTime v;
  // A missing key and unreadable text both fail the conversion and give Default; ReadDateTime and
  // ReadTime work the same way.
  return TryStrToDate(ReadString(Section, Ident, ""), v) ? v : Default;
}

void TCustomIniFile::WriteDate(const String& Section, const String& Ident, TDateTime Value) {
  WriteString(Section, Ident, DateToStr(Value));
}

TDateTime TCustomIniFile::ReadDateTime(const String& Section, const String& Ident, TDateTime Default) {
  TDateTime v;
  return TryStrToDateTime(ReadString(Section, Ident, ""), v) ? v : Default;
}

void TCustomIniFile::WriteDateTime(const String& Section, const String& Ident, TDateTime Value) {
  WriteString(Section, Ident, DateTimeToStr(Value));
}

TDateTime TCustomIniFile::ReadTime(const String& Section, const String& Ident, TDateTime Default) {
  TDateTime v;
  return TryStrToTime(ReadString(Section, Ident, ""), v) ? v : Default;
}

void TCustomIniFile::WriteTime(const String& Section, const String& Ident, TDateTime Value) {
  WriteString(Section, Ident, TimeToStr(Value));
}

// Decodes two hex digits per byte and returns the number of bytes, even when Value is null and
// nothing is written. Decoding stops at the first pair that is not hex, and an odd last digit is
// dropped: "4A4" gives the single byte 74.
Integer TCustomIniFile::ReadBinaryStream(const String& Section, const String& Name, TStream* Value) {
  const String text = ReadString(Section, Name, "");
  String bytes;
  bytes.reserve(text.size() / 2);
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) break;
    bytes += char(hi * 16 + lo);
  }
  if (!Value || bytes.empty()) return Integer(bytes.size());
  const Int64 start = Value->Position();
  Value->WriteBuffer(bytes.data(), Int64(bytes.size()));
  // A memory stream is set back to where the data begins, ready for reading; other streams stay
  // behind the written data.
  if (dynamic_cast<TMemoryStream*>(Value)) Value->SetPosition(start);
  return Integer(bytes.size());
}

// Reads from the stream's current position to its end. A null stream stores an empty value.
void TCustomIniFile::WriteBinaryStream(const String& Section, const String& Name, TStream* Value) {
  static const char digits[] = "0123456789ABCDEF";
  String text;
  if (Value) {
    char buf[65536];
    for (;;) {
      const Int64 n = Value->Read(buf, sizeof buf);
      if (n <= 0) break;
      for (Int64 i = 0; i < n; ++i) {
        // The cast to Byte keeps a negative char from giving a negative index; 0x4A becomes '4'
        // and 'A'.
        text += digits[Byte(buf[i]) >> 4];
        text += digits[Byte(buf[i]) & 15];
      }
    }
  }
  WriteString(Section, Name, text);
}

// ---- TIniFile ----

namespace {
// Serializes the read-modify-write of TIniFile writes within the process, so that two threads
// writing one file do not lose each other's change.
std::mutex gIniWriteLock;
}  // namespace

std::unique_ptr<TIniDocument> TIniFile::Load(bool ForWrite) const {
  auto doc = std::make_unique<TIniDocument>(true);
  String text;
  int err = 0;
  // A missing file is an empty document, for writing as well. Other read errors also give an empty
  // document to readers, who then get their defaults, but must stop a writer: saving would replace
  // the unreadable file with little more than the new key.
  if (ReadWholeFile(FFileName, text, err)) doc->Parse(text);
  else if (ForWrite && err != ENOENT) throw EIniFileException("Unable to write to " + FFileName);
  return doc;
}

void TIniFile::Save(const TIniDocument& Doc) const {
  if (FFileName.empty() || ReplaceFile(FFileName, Doc.Text()) != 0)
    throw EIniFileException("Unable to write to " + FFileName);
}

Boolean TIniFile::SectionExists(const String& Section) { return Load(false)->Find(Trim(Section)) != nullptr; }

String TIniFile::ReadString(const String& Section, const String& Ident, const String& Default) {
  auto doc = Load(false);
  // The line belongs to doc, which has to live until the value has been copied into the result.
  const auto* line = doc->FindKey(doc->Find(Trim(Section)), Trim(Ident));
  return line ? line->Value : Default;
}

void TIniFile::WriteString(const String& Section, const String& Ident, const String& Value) {
  CheckWrite(Section, Ident, Value);
  // Held from Load to Save, so no other TIniFile write in the process can come between them. The
  // mutex is not recursive: code that runs under it must not call another writing method.
  std::lock_guard<std::mutex> lock(gIniWriteLock);
  auto doc = Load(true);
  doc->Write(Trim(Section), Trim(Ident), Value);
  Save(*doc);
}

void TIniFile::ReadSection(const String& Section, TStrings* Strings) {
  if (!Strings) return;
  auto doc = Load(false);
  Strings->BeginUpdate();
  Strings->Clear();
  doc->SectionLines(Trim(Section), Strings, false);
  Strings->EndUpdate();
}

void TIniFile::ReadSections(TStrings* Strings) {
  if (!Strings) return;
  auto doc = Load(false);
  Strings->BeginUpdate();
  Strings->Clear();
  doc->SectionNames(Strings);
  Strings->EndUpdate();
}

void TIniFile::ReadSectionValues(const String& Section, TStrings* Strings) {
  if (!Strings) return;
  auto doc = Load(false);
  Strings->BeginUpdate();
  Strings->Clear();
  doc->SectionLines(Trim(Section), Strings, true);
  Strings->EndUpdate();
}

void TIniFile::EraseSection(const String& Section) {
  std::lock_guard<std::mutex> lock(gIniWriteLock);
  auto doc = Load(true);
  // The file is rewritten only when something was removed, so erasing a missing section leaves it
  // untouched.
  if (doc->EraseSection(Trim(Section))) Save(*doc);
}

void TIniFile::DeleteKey(const String& Section, const String& Ident) {
  std::lock_guard<std::mutex> lock(gIniWriteLock);
  auto doc = Load(true);
  if (doc->DeleteKey(Trim(Section), Trim(Ident))) Save(*doc);
}

// ---- TMemIniFile ----

TMemIniFile::TMemIniFile(const String& FileName)
    : TCustomIniFile(FileName), FDoc(std::make_unique<TIniDocument>(false)) {
  // Loads the file at once, so the constructor raises EFOpenError when an existing file cannot be
  // read.
  Rename(FileName, true);
}

// Writes nothing; changes not passed to UpdateFile are lost.
TMemIniFile::~TMemIniFile() = default;

void TMemIniFile::Clear() { FDoc->Sections.clear(); }

Boolean TMemIniFile::SectionExists(const String& Section) { return FDoc->Find(Trim(Section)) != nullptr; }

String TMemIniFile::ReadString(const String& Section, const String& Ident, const String& Default) {
  const auto* line = FDoc->FindKey(FDoc->Find(Trim(Section)), Trim(Ident));
  return line ? line->Value : Default;
}

void TMemIniFile::WriteString(const String& Section, const String& Ident, const String& Value) {
  CheckWrite(Section, Ident, Value);
  // Changes memory alone, and takes no lock.
  FDoc->Write(Trim(Section), Trim(Ident), Value);
}

void TMemIniFile::ReadSection(const String& Section, TStrings* Strings) {
  if (!Strings) return;
  Strings->BeginUpdate();
  Strings->Clear();
  FDoc->SectionLines(Trim(Section), Strings, false);
  Strings->EndUpdate();
}

void TMemIniFile::ReadSections(TStrings* Strings) {
  if (!Strings) return;
  Strings->BeginUpdate();
  Strings->Clear();
  FDoc->SectionNames(Strings);
  Strings->EndUpdate();
}

void TMemIniFile::ReadSectionValues(const String& Section, TStrings* Strings) {
  if (!Strings) return;
  Strings->BeginUpdate();
  Strings->Clear();
  FDoc->SectionLines(Trim(Section), Strings, true);
  Strings->EndUpdate();
}

void TMemIniFile::EraseSection(const String& Section) { FDoc->EraseSection(Trim(Section)); }

void TMemIniFile::DeleteKey(const String& Section, const String& Ident) {
  FDoc->DeleteKey(Trim(Section), Trim(Ident));
}

void TMemIniFile::UpdateFile() {
  // An empty file name is reported as a missing file instead of being passed on.
  const int err = FFileName.empty() ? ENOENT : ReplaceFile(FFileName, FDoc->Text());
  if (err != 0)
    throw EFCreateError("Cannot create file \"" + ExpandFileName(FFileName) + "\". " + std::strerror(err));
}

void TMemIniFile::GetStrings(TStrings* List) {
  if (!List) return;
  List->BeginUpdate();
  List->Clear();
  // These are the lines UpdateFile would write, including the blank one after each section.
  for (const String& l : FDoc->Lines()) List->Add(l);
  List->EndUpdate();
}

// Goes through the same parser as a file, so blank lines vanish and values are trimmed. A null
// list empties the document.
void TMemIniFile::SetStrings(TStrings* List) {
  String text;
  if (List)
    for (Integer i = 0; i < List->Count(); ++i) text += List->Get(i) + "\r\n";
  FDoc->Parse(text);
}

void TMemIniFile::Rename(const String& FileName, Boolean Reload) {
  // Set before loading, so the new name stays even if the load raises. Without Reload the content
  // is kept, and the next UpdateFile writes it under the new name.
  FFileName = FileName;
  if (!Reload) return;
  String text;
  int err = 0;
  if (!FileName.empty() && ReadWholeFile(FileName, text, err)) {
    FDoc->Parse(text);
  } else if (!FileName.empty() && err != ENOENT) {
    throw EFOpenError("Cannot open file \"" + ExpandFileName(FileName) + "\". " + std::strerror(err));
  } else {
    // No name, or a file that does not exist yet, starts an empty document.
    FDoc->Sections.clear();
  }
}

Boolean TMemIniFile::GetCaseSensitive() const { return FDoc->CaseSensitive; }
// Affects later lookups only; entries already stored are neither merged nor renamed.
void TMemIniFile::SetCaseSensitive(Boolean Value) { FDoc->CaseSensitive = Value; }
