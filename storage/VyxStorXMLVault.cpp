/*
 * Keeps settings as one XML tree in memory: a main tag holds section tags, a section holds key
 * tags, and a key carries its kind in a Type attribute and its value as text. Open parses the data
 * file into the tree, the read and write methods work on the tree alone, and Update writes it
 * back, on Close or at once after a change when FAutoUpdate is set. Objects and components pass
 * through an in-memory component stream, which ConvertValue turns into tags and WriteSimpleValue
 * and WriteContainer turn back into stream values. FSections repeats the names of the section
 * tags, so code that adds, renames or removes a section has to change both.
 */
#include "VyxStorXMLVault.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "CodePage.h"
#include "VyxStorConsts.h"

VYX_IMPLEMENT_CLASS(TVyxStorCustomXMLVault)
VYX_IMPLEMENT_CLASS(TVyxStorXMLVault)
VYX_BEGIN_PUBLISHED(TVyxStorXMLVault)
  VYX_PROP(BinaryStream, GetBinaryStream, SetBinaryStream).Default(false),
  VYX_PROP(FileName, GetFileName, SetFileName),
  VYX_PROP(FilePrefix, GetFilePrefix, SetFilePrefix).Default(ppProgram),
  VYX_PROP(AppDataPath, GetAppDataPath, SetAppDataPath).Stored(&TVyxStorXMLVault::IsCustomDataPath),
  VYX_PROP(AppDataCommon, GetAppDataCommon, SetAppDataCommon).Default(false),
  VYX_PROP(Encrypted, GetEncrypted, SetEncrypted).Default(false),
  VYX_PROP(Header, GetHeader, SetHeader).Stored(&TVyxStorXMLVault::IsHeaderStored),
  VYX_PROP(Footer, GetFooter, SetFooter).Stored(&TVyxStorXMLVault::IsFooterStored),
  VYX_PROP(MainTag, GetMainTag, SetMainTag).Stored(&TVyxStorXMLVault::IsMainTagStored),
  VYX_PROP(OnBeforeOpen, OnBeforeOpen, OnBeforeOpen),
  VYX_PROP(OnAfterOpen, OnAfterOpen, OnAfterOpen),
  VYX_PROP(OnBeforeClose, OnBeforeClose, OnBeforeClose),
  VYX_PROP(OnAfterClose, OnAfterClose, OnAfterClose),
  VYX_PROP(OnSectionAdd, OnSectionAdd, OnSectionAdd),
  VYX_PROP(OnSectionDelete, OnSectionDelete, OnSectionDelete),
  VYX_PROP(OnLoadStream, OnLoadStream, OnLoadStream),
  VYX_PROP(OnSaveStream, OnSaveStream, OnSaveStream),
  VYX_PROP(OnBeforeEncryption, OnBeforeEncryption, OnBeforeEncryption),
  VYX_PROP(OnAfterEncryption, OnAfterEncryption, OnAfterEncryption),
  VYX_PROP(OnBeforeDecryption, OnBeforeDecryption, OnBeforeDecryption),
  VYX_PROP(OnAfterDecryption, OnAfterDecryption, OnAfterDecryption),
  VYX_PROP(OnBeforeStringEncryption, OnBeforeStringEncryption, OnBeforeStringEncryption),
  VYX_PROP(OnAfterStringEncryption, OnAfterStringEncryption, OnAfterStringEncryption),
  VYX_PROP(OnBeforeStringDecryption, OnBeforeStringDecryption, OnBeforeStringDecryption),
  VYX_PROP(OnAfterStringDecryption, OnAfterStringDecryption, OnAfterStringDecryption),
  VYX_PROP(OnBeforeIntegerEncryption, OnBeforeIntegerEncryption, OnBeforeIntegerEncryption),
  VYX_PROP(OnAfterIntegerEncryption, OnAfterIntegerEncryption, OnAfterIntegerEncryption),
  VYX_PROP(OnBeforeIntegerDecryption, OnBeforeIntegerDecryption, OnBeforeIntegerDecryption),
  VYX_PROP(OnAfterIntegerDecryption, OnAfterIntegerDecryption, OnAfterIntegerDecryption),
  VYX_PROP(OnCustomRootRead, OnCustomRootRead, OnCustomRootRead),
  VYX_PROP(OnCustomRootWrite, OnCustomRootWrite, OnCustomRootWrite),
  VYX_PROP(StorageCryptor, GetStorageCryptor, SetStorageCryptor),
  VYX_PROP(Sections, GetSections, SetSections),
  VYX_PROP(ActiveSection, GetActiveSection, SetActiveSection),
  VYX_PROP(ActiveSectionIndex, GetActiveSectionIndex, SetActiveSectionIndex).Default(-1),
  VYX_PROP(AutoUpdate, GetAutoUpdate, SetAutoUpdate),
VYX_END_PUBLISHED

namespace {
// A value of exactly 512 characters still fits in one tag; 513 are cut. The limit holds for the
// lines of WriteStrings and for the property values of AddValueTags, while WriteSimple keeps a
// text of any length in one tag.
constexpr size_t MaxWholeValue = 512;  // longer values are kept in pieces
// Pieces uses the same number as its step for text.
constexpr size_t ChunkSize = 450;      // bytes of binary data a tag

// GetAttribute returns the value with its quotes, so one surrounding pair is taken off before
// comparing. A tag without a Type gives "", which equals none of the type names used below.
String TypeOf(const TVyxStorXMLTag* Tag) {
  String t = Tag->GetAttribute("Type");
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
  return Trim(t);
}

// False when the attribute is missing or is not a number, and callers use Item only after true.
// Negative numbers come through, so each caller checks the range it needs.
bool ItemOf(const TVyxStorXMLTag* Tag, Integer& Item) {
  String t = Tag->GetAttribute("Item");
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
  return !t.empty() && TryStrToInt(t, Item);
}

// A missing or unreadable Count gives 0, which ReadStrings takes to mean that a line is not split.
Integer CountOf(const TVyxStorXMLTag* Tag) {
  String t = Tag->GetAttribute("Count");
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
  Integer n;
  return TryStrToInt(t, n) ? n : 0;
}

// Piece 0 holds 449 characters, every later piece 450 (pieces start at 450, 900, ... counted from 1).
std::vector<String> Pieces(const String& V) {
  std::vector<String> r;
  // The comparison must include equality because piece 0 is one character short: 900 characters
  // give 449 + 450 + 1, and the last one would be lost with a plain less-than. With 899 characters
  // two pieces hold everything.
  for (size_t k = 0; k * ChunkSize <= V.size(); ++k) {
    if (k == 0) r.push_back(V.substr(0, ChunkSize - 1));
    else r.push_back(V.substr(k * ChunkSize - 1, ChunkSize));
  }
  return r;
}

// The shortest text that reads back as the same value; always with '.' as the decimal point.
String FloatText(Extended V) {
  char buf[64];
  // Digits are added until the text converts back to V: 0.375 is tried as 0.4 and 0.38 before
  // 0.375 matches. A NaN equals nothing, itself included, so the loop runs out and the last text
  // is kept.
  for (int prec = 1; prec <= 21; ++prec) {
    std::snprintf(buf, sizeof buf, "%.*Lg", prec, V);
    if (std::strtold(buf, nullptr) == V) break;
  }
  return buf;
}

bool ParseFloat(const String& S, Extended& V) {
  String t = Trim(S);
  // Empty text must be refused here: strtold would stop at once on the terminating zero, which the
  // test below takes as a complete number, and a missing value would read as 0.
  if (t.empty()) return false;
  char* end = nullptr;
  V = std::strtold(t.c_str(), &end);
  // The whole text must have been used. With '.' as the decimal point, "1,5" stops at the comma
  // and goes on to the conversion by local settings.
  if (end && *end == '\0') return true;
  return TryStrToFloat(t, V);  // text written with the local format
}

// Currency text is both written and read with this, so a file does not depend on the decimal
// separator of the machine that wrote it.
TFormatSettings Invariant() {
  TFormatSettings f;
  f.DecimalSeparator = '.';
  return f;
}

// Appends a tag even when Parent already has one of that name; a caller that means to replace
// calls RemoveChildren first. The tag belongs to Parent's collection, so the returned pointer is
// valid only while the tag stays in the tree. An empty Type leaves the attribute out.
TVyxStorXMLTag* AddTag(TVyxStorXMLTag* Parent, const String& Name, const String& Type) {
  TVyxStorXMLTag* t = Parent->GetSubTags()->Add();
  t->SetName(Name);
  if (!Type.empty()) t->SetAttribute("Type", Type);
  return t;
}

void RemoveChildren(TVyxStorXMLTag* Parent, const String& Name) {
  TVyxStorXMLTags* subs = Parent->GetSubTags();
  // Deleting an item takes it out of its collection and moves the later ones down, so the loop
  // runs from the end; going forward would skip the neighbour of each deleted tag.
  for (Integer i = subs->Count() - 1; i >= 0; --i)
    if (subs->GetItems(i)->GetName() == Name) delete subs->GetItems(i);
}

// The text of a value kept in pieces among the siblings named like Tag.
String JoinedPieces(TVyxStorXMLTag* Parent, TVyxStorXMLTag* Tag) {
  TVyxStorXMLTags* subs = Parent->GetSubTags();
  TVyxStorXMLTag* last = nullptr;
  // Pieces by number, in one pass: the numbers come from the file, so a huge one must cost no
  // more than the tags present.
  std::map<Integer, String> parts;
  for (Integer i = 0; i < subs->Count(); ++i) {
    TVyxStorXMLTag* s = subs->GetItems(i);
    if (s->GetName() != Tag->GetName()) continue;
    // Remembered for a value that was never split: its tag has no Item, parts stays empty, and the
    // last tag of the name supplies the text.
    last = s;
    Integer item;
    // Tags that repeat a number are appended in document order, and negative numbers are ignored.
    if (ItemOf(s, item) && item >= 0) parts[item] += s->GetText();
  }
  if (parts.empty()) return last ? last->GetText() : String();
  String r;
  // The map yields the pieces by number, so 2 comes before 10 and the order of the tags in the
  // document does not matter. Gaps are passed over without notice.
  for (auto& [item, text] : parts) r += text;
  return r;
}

// The type is needed besides the subtags because an empty list or collection has none, yet must
// still go back into the stream as a container.
bool IsContainer(const TVyxStorXMLTag* T) {
  String ty = TypeOf(T);
  return T->GetSubTags()->Count() > 0 || ty == "List" || ty == "Collection";
}

// True for a tag without Item and for piece 0. The loops that write values use it to visit a split
// value once; JoinedPieces then collects pieces 1 and up from the siblings.
bool IsFirstPiece(const TVyxStorXMLTag* T) {
  Integer item;
  return !ItemOf(T, item) || item < 1;
}
}  // namespace

TVyxStorCustomXMLVault::TVyxStorCustomXMLVault(TComponent* AOwner)
    : TVyxAbstractStorageVault(AOwner),
      FHeader(IDS_STOR_DEFAULTXMLHEADER),
      FFooter(IDS_STOR_DEFAULTXMLFOOTER),
      FXML(new TVyxStorXML) {
  FXML->Encoding = "UTF-8";
  // A key, section or main tag may be named "" or blanks; the file keeps them encoded.
  FXML->WriteBlankNames = true;
  // FXML works with its own Header and Footer, so they are set here, in the setters and again in
  // Update. The header also matters for the bytes: its declaration chooses the encoding of the
  // written file.
  FXML->Header = FHeader;
  FXML->Footer = FFooter;
}

TVyxStorCustomXMLVault::~TVyxStorCustomXMLVault() {
  // A destructor cannot report a failed write; the data stay as they were on disk.
  if (FOpened && FDirty) {
    try {
      Update();
    } catch (...) {
    }
  }
  delete FXML;
}

// Changes only how the next write looks. FDirty is not set and no automatic update starts, so the
// new header reaches the disk with the next Update.
void TVyxStorCustomXMLVault::SetHeader(const String& Value) {
  if (Value == FHeader) return;
  FHeader = Value;
  FXML->Header = Value;
}

void TVyxStorCustomXMLVault::SetFooter(const String& Value) {
  if (Value == FFooter) return;
  FFooter = Value;
  FXML->Footer = Value;
}

// These three tell property streaming to leave out a property that still has its default text.
bool TVyxStorCustomXMLVault::IsHeaderStored() const { return FHeader != IDS_STOR_DEFAULTXMLHEADER; }
bool TVyxStorCustomXMLVault::IsFooterStored() const { return FFooter != IDS_STOR_DEFAULTXMLFOOTER; }
bool TVyxStorCustomXMLVault::IsMainTagStored() const { return FMainTag != "VyxStorageData"; }

// ---- the file -----------------------------------------------------------------------------------

String TVyxStorCustomXMLVault::ReadDataFile(const String& FileName) {
  TMemoryStream m;
  m.LoadFromFile(FileName);
  // The length is passed explicitly, so zero bytes, which UTF-16 text is full of, do not end the
  // string early. The bytes stay undecoded here; Parse deals with the encoding.
  return String(static_cast<const char*>(m.Memory()), size_t(m.Size()));
}

void TVyxStorCustomXMLVault::WriteDataFile(const String& FileName) { FXML->SaveToFile(FileName); }

// Does nothing when already open, so other methods can call it first without losing changes held
// in the tree.
void TVyxStorCustomXMLVault::Open() {
  if (FOpened) return;
  DoOnBeforeOpen(this);
  String file = GetDataFile();
  // A missing file is not an error: the storage starts from empty text, and a file appears only
  // with the first write.
  String text = FileExists(file) ? ReadDataFile(file) : String();
  FXML->Parse(text);
  // Set only after Parse has returned. Text that Parse rejects raises an exception and leaves the
  // storage closed, so no later Update can overwrite the file with a half-read tree.
  FOpened = true;
  FDirty = false;
  FSections->Clear();
  if (TVyxStorXMLTag* root = RootTag(false))
    for (Integer i = 0; i < root->GetSubTags()->Count(); ++i) FSections->Add(root->GetSubTags()->GetItems(i)->GetName());
  DoOnAfterOpen(this);
}

// Writes whether or not FDirty is set, but does nothing while closed, since an empty tree would
// then replace the data on disk.
void TVyxStorCustomXMLVault::Update() {
  if (!FOpened) return;
  FXML->Header = FHeader;
  FXML->Footer = FFooter;
  WriteDataFile(GetDataFile());
  // Cleared only after the write has succeeded; after an exception the data still count as
  // changed.
  FDirty = false;
}

void TVyxStorCustomXMLVault::Close() {
  DoOnBeforeClose(this);
  // Must come before Clear, which drops the tree together with unsaved changes. If the write
  // raises, the storage stays open and keeps its data.
  Update();
  FXML->Clear();
  // From here every tag pointer obtained earlier is invalid. FSections keeps its names until the
  // next Open rebuilds the list from the file.
  FOpened = false;
  DoOnAfterClose(this);
}

void TVyxStorCustomXMLVault::Delete() {
  String file = GetDataFile();
  if (FileExists(file)) DeleteFile(file);
  // The events are raised while the list still holds the names; clearing it first would leave
  // nothing to report.
  for (Integer i = 0; i < FSections->Count(); ++i) DoOnSectionDelete(this, FSections->Get(i));
  FSections->Clear();
  FXML->Clear();
  // With nothing marked as changed, the destructor does not write the deleted file anew.
  FDirty = false;
}

// Call this once a change to the tree is complete: with FAutoUpdate set the whole document is
// written at once, so an earlier call would save it half done.
void TVyxStorCustomXMLVault::Changed() {
  FDirty = true;
  if (FAutoUpdate) Update();
}

// ---- sections and keys ----------------------------------------------------------------------------

String TVyxStorCustomXMLVault::CurrentSection() const {
  // "DATA" is the section used when no active section is set. Otherwise spaces become underscores,
  // so "Main Form" is looked up as "Main_Form". A name passed explicitly to SectionOf does not get
  // this replacement.
  if (VyxStorEmpty(FActiveSection)) return "DATA";
  String s = FActiveSection;
  ReplaceChar(s, ' ', '_');
  return s;
}

String TVyxStorCustomXMLVault::SectionOf(const String& Section) const {
  return Section.empty() ? CurrentSection() : Section;
}

TVyxStorXMLTag* TVyxStorCustomXMLVault::RootTag(bool Create) {
  TVyxStorXMLTags* top = FXML->XMLStorTags;
  // The first top-level tag is taken as the root whatever its name; FMainTag is used only to name
  // a new one. Load differs, as it looks the main tag up by name.
  if (top->Count() > 0) return top->GetItems(0);
  if (!Create) return nullptr;
  TVyxStorXMLTag* root = top->Add();
  root->SetName(FMainTag);
  return root;
}

// The usual way to a section: it opens the file if needed and lets "" stand for the current
// section. It returns nullptr only when Create is false and the section or root is missing. A
// section made here is entered in FSections, but neither Changed nor the section event is called,
// so a caller that creates must call Changed itself.
TVyxStorXMLTag* TVyxStorCustomXMLVault::SectionTag(const String& Section, bool Create) {
  Open();
  TVyxStorXMLTag* root = RootTag(Create);
  if (!root) return nullptr;
  String name = SectionOf(Section);
  TVyxStorXMLTag* sec = root->GetSubTags()->FindByName(name, true, false);
  if (!sec && Create) {
    sec = root->GetSubTags()->Add();
    sec->SetName(name);
    if (FSections->IndexOf(name) < 0) FSections->Add(name);
  }
  return sec;
}

// Compares names with surrounding blanks trimmed on both sides and returns the first match, or
// nullptr. KeyExists, by contrast, wants the exact name.
TVyxStorXMLTag* TVyxStorCustomXMLVault::FindKey(const String& Section, const String& Ident) {
  TVyxStorXMLTag* sec = SectionTag(Section, false);
  if (!sec) return nullptr;
  String want = Trim(Ident);
  for (Integer i = 0; i < sec->GetSubTags()->Count(); ++i)
    if (Trim(sec->GetSubTags()->GetItems(i)->GetName()) == want) return sec->GetSubTags()->GetItems(i);
  return nullptr;
}

// The name is taken as it stands: "" asks for a section with an empty name, not for the current
// section as it does in SectionTag.
bool TVyxStorCustomXMLVault::SectionExists(const String& Section) {
  Open();
  TVyxStorXMLTag* root = RootTag(false);
  return root && root->GetSubTags()->FindByName(Section, true, false);
}

void TVyxStorCustomXMLVault::AddSection(const String& Section) {
  // An existing section is left alone, and then no event is raised and nothing is written.
  if (SectionExists(Section)) return;
  TVyxStorXMLTag* root = RootTag(true);
  root->GetSubTags()->Add()->SetName(Section);
  if (FSections->IndexOf(Section) < 0) FSections->Add(Section);
  Changed();
  DoOnSectionAdd(this, Section);
}

bool TVyxStorCustomXMLVault::RenameSection(const String& OldName, const String& NewName) {
  if (!SectionExists(OldName)) return false;
  // RootTag and FindByName cannot return nullptr here, because SectionExists has just found this
  // tag by the same path.
  RootTag(false)->GetSubTags()->FindByName(OldName, true, false)->SetName(NewName);
  Integer i = FSections->IndexOf(OldName);
  if (i >= 0) FSections->Put(i, NewName);
  Changed();
  return true;
}

bool TVyxStorCustomXMLVault::RemoveSection(const String& Section) {
  if (!SectionExists(Section)) return false;
  // Deleting the section tag takes its keys with it. The event comes last, when the tree and
  // FSections no longer contain the section.
  delete RootTag(false)->GetSubTags()->FindByName(Section, true, false);
  Changed();
  Integer i = FSections->IndexOf(Section);
  if (i >= 0) FSections->Delete(i);
  DoOnSectionDelete(this, Section);
  return true;
}

bool TVyxStorCustomXMLVault::DeleteSection(const String& Section) { return RemoveSection(Section); }

// Removes the keys but keeps the section itself. Unlike RemoveSection, it takes "" as the current
// section.
bool TVyxStorCustomXMLVault::ClearSection(const String& Section) {
  TVyxStorXMLTag* sec = SectionTag(Section, false);
  if (!sec) return false;
  sec->GetSubTags()->Clear();
  Changed();
  return true;
}

void TVyxStorCustomXMLVault::ReadSections(TStrings* Strings) {
  Open();
  Strings->Clear();
  // The names come from the tree, in document order, rather than from FSections.
  if (TVyxStorXMLTag* root = RootTag(false))
    for (Integer i = 0; i < root->GetSubTags()->Count(); ++i) Strings->Add(root->GetSubTags()->GetItems(i)->GetName());
}

void TVyxStorCustomXMLVault::ReadSection(const String& Section, TStrings* Strings) {
  TVyxStorXMLTag* sec = SectionTag(Section, false);
  Strings->Clear();
  if (sec)
    for (Integer i = 0; i < sec->GetSubTags()->Count(); ++i) Strings->Add(sec->GetSubTags()->GetItems(i)->GetName());
}

bool TVyxStorCustomXMLVault::KeyExists(const String& Key, const String& Section) {
  TVyxStorXMLTag* sec = SectionTag(Section, false);
  return sec && sec->GetSubTags()->FindByName(Key, true, false);
}

// Counts tags, not distinct names. A binary stream of 1000 bytes saved by Save lies in three DATA
// tags and so counts as 3.
Integer TVyxStorCustomXMLVault::KeyCount(const String& Section) {
  TVyxStorXMLTag* sec = SectionTag(Section, false);
  return sec ? sec->GetSubTags()->Count() : 0;
}

void TVyxStorCustomXMLVault::ReadKeys(TStrings* Strings, const String& Section) {
  if (!Strings) return;
  TVyxStorXMLTag* sec = SectionTag(Section, false);
  Strings->Clear();
  if (!sec) return;
  for (Integer i = 0; i < sec->GetSubTags()->Count(); ++i) {
    TVyxStorXMLTag* k = sec->GetSubTags()->GetItems(i);
    String line = k->GetName();
    TStringList* a = k->GetAttributes();
    // Builds lines such as Width Type="Integer"=120: the name, each attribute line after a blank,
    // then the text. The text is what the tag holds, so encrypted values appear in their stored
    // form.
    for (Integer j = 0; j < a->Count(); ++j) line += " " + a->Get(j);
    Strings->Add(line + "=" + k->GetText());
  }
}

// Removes every tag of exactly that name, whatever its type. Changed runs even when none matched.
void TVyxStorCustomXMLVault::DeleteKey(const String& Section, const String& Key) {
  TVyxStorXMLTag* sec = SectionTag(Section, false);
  if (!sec) return;
  RemoveChildren(sec, Key);
  Changed();
}

void TVyxStorCustomXMLVault::DeleteKeyEx(const String& Section, const String& Key, const String& TypeAttribute) {
  Open();
  TVyxStorXMLTag* root = RootTag(false);
  TVyxStorXMLTag* sec = root ? root->GetSubTags()->FindByName(Section, true, false) : nullptr;
  if (!sec) return;
  // Quotes are dropped on both sides, so Type=Integer and Type="Integer" match the same attribute.
  // The whole line is compared, name and value together.
  String want = DelChar(TypeAttribute, '"');
  TVyxStorXMLTags* subs = sec->GetSubTags();
  for (Integer i = subs->Count() - 1; i >= 0; --i) {
    TVyxStorXMLTag* k = subs->GetItems(i);
    if (k->GetName() != Key) continue;
    TStringList* a = k->GetAttributes();
    for (Integer j = 0; j < a->Count(); ++j)
      if (DelChar(a->Get(j), '"') == want) {
        delete k;
        // The attribute list being walked belongs to the tag just deleted, so the loop has to end
        // here.
        break;
      }
  }
  Changed();
}

// ---- simple values --------------------------------------------------------------------------------

void TVyxStorCustomXMLVault::WriteSimple(const String& Section, const String& Ident, const String& Type,
                                         const String& Text) {
  TVyxStorXMLTag* sec = SectionTag(Section, true);
  // Every earlier key of the name goes, whatever its type: a value written is the value read.
  RemoveChildren(sec, Ident);
  // The new tag goes to the end of the section, so rewriting a key also moves it behind the
  // others.
  AddTag(sec, Ident, Type)->SetText(Text);
  Changed();
}

// The first key of the name decides. When its type is not among Types the result is false and Text
// is untouched, so the callers treat a value of another type like a missing one and return their
// default.
bool TVyxStorCustomXMLVault::ReadSimple(const String& Section, const String& Ident,
                                        std::initializer_list<const char*> Types, String& Text) {
  TVyxStorXMLTag* k = FindKey(Section, Ident);
  if (!k) return false;
  String t = TypeOf(k);
  for (const char* want : Types)
    if (t == want) {
      Text = k->GetText();
      return true;
    }
  return false;
}

void TVyxStorCustomXMLVault::WriteBool(const String& Section, const String& Ident, Boolean Value) {
  WriteSimple(Section, Ident, "Identifier", Value ? "-1" : "0");
}
Boolean TVyxStorCustomXMLVault::ReadBool(const String& Section, const String& Ident, Boolean Default) {
  String t;
  if (!ReadSimple(Section, Ident, {"Identifier"}, t)) return Default;
  // Only the two texts that WriteBool produces are understood; anything else gives Default rather
  // than a guess.
  if (t == "-1") return true;
  return t == "0" ? false : Default;
}

void TVyxStorCustomXMLVault::WriteColor(const String& Section, const String& Ident, TColor Value) {
  WriteSimple(Section, Ident, "Color", ColorToString(Value));
}
TColor TVyxStorCustomXMLVault::ReadColor(const String& Section, const String& Ident, TColor Default) {
  String t;
  // Integer and Identifier are accepted besides the Color type that WriteColor stores, because
  // StringToColor converts numbers as well as colour names.
  if (!ReadSimple(Section, Ident, {"Color", "Integer", "Identifier"}, t)) return Default;
  try {
    return StringToColor(t);
  } catch (EConvertError&) {
    return Default;  // a value that does not convert reads as missing
  }
}

void TVyxStorCustomXMLVault::WriteDate(const String& Section, const String& Ident, TDateTime Value) {
  WriteSimple(Section, Ident, "Date", DateTimeToStr(Value));
}
// The type has to match: a value stored by WriteDate is not found by ReadDateTime or ReadTime,
// although all three keep the full date and time as text.
TDateTime TVyxStorCustomXMLVault::ReadDate(const String& Section, const String& Ident, TDateTime Default) {
  String t;
  TDateTime v;
  // The conditional binds more weakly than the two tests, so v is used only when the key was found
  // and its text converted. The readers below have the same form.
  return ReadSimple(Section, Ident, {"Date"}, t) && TryStrToDateTime(t, v) ? v : Default;
}
void TVyxStorCustomXMLVault::WriteDateTime(const String& Section, const String& Ident, TDateTime Value) {
  WriteSimple(Section, Ident, "DateTime", DateTimeToStr(Value));
}
TDateTime TVyxStorCustomXMLVault::ReadDateTime(const String& Section, const String& Ident, TDateTime Default) {
  String t;
  TDateTime v;
  return ReadSimple(Section, Ident, {"DateTime"}, t) && TryStrToDateTime(t, v) ? v : Default;
}
void TVyxStorCustomXMLVault::WriteTime(const String& Section, const String& Ident, TDateTime Value) {
  WriteSimple(Section, Ident, "Time", DateTimeToStr(Value));
}
TDateTime TVyxStorCustomXMLVault::ReadTime(const String& Section, const String& Ident, TDateTime Default) {
  String t;
  TDateTime v;
  return ReadSimple(Section, Ident, {"Time"}, t) && TryStrToDateTime(t, v) ? v : Default;
}

void TVyxStorCustomXMLVault::WriteFloat(const String& Section, const String& Ident, Double Value) {
  WriteSimple(Section, Ident, "Float", FloatText(Value));
}
// Reads only the type Float that WriteFloat stores; the Extended and Single tags written by
// ConvertValue belong to property trees and give Default here.
Double TVyxStorCustomXMLVault::ReadFloat(const String& Section, const String& Ident, Double Default) {
  String t;
  Extended v;
  return ReadSimple(Section, Ident, {"Float"}, t) && ParseFloat(t, v) ? Double(v) : Default;
}

void TVyxStorCustomXMLVault::WriteInteger(const String& Section, const String& Ident, Integer Value) {
  // The tag holds the result of EncryptInteger, which is still a number. Every reader of an
  // Integer tag therefore has to apply DecryptInteger, as WriteSimpleValue does for properties.
  WriteSimple(Section, Ident, "Integer", IntToStr(EncryptInteger(Value)));
}
Integer TVyxStorCustomXMLVault::ReadInteger(const String& Section, const String& Ident, Integer Default) {
  String t;
  Integer v;
  return ReadSimple(Section, Ident, {"Integer"}, t) && TryStrToInt(t, v) ? DecryptInteger(v) : Default;
}

void TVyxStorCustomXMLVault::WriteInt64(const String& Section, const String& Ident, Int64 Value) {
  WriteSimple(Section, Ident, "Int64", IntToStr(EncryptInt64(Value)));
}
Int64 TVyxStorCustomXMLVault::ReadInt64(const String& Section, const String& Ident, Int64 Default) {
  String t;
  Int64 v;
  return ReadSimple(Section, Ident, {"Int64"}, t) && TryStrToInt64(t, v) ? DecryptInt64(v) : Default;
}

void TVyxStorCustomXMLVault::WritePoint(const String& Section, const String& Ident, const TPoint& Value) {
  WriteSimple(Section, Ident, "Point", IntToStr(Value.X) + "." + IntToStr(Value.Y));
}
TPoint TVyxStorCustomXMLVault::ReadPoint(const String& Section, const String& Ident, const TPoint& Default) {
  String t;
  if (!ReadSimple(Section, Ident, {"Point"}, t)) return Default;
  size_t dot = t.find('.');
  // A number is required on both sides of the dot, so "5." and ".5" give Default. "10.-5" splits
  // at index 2 into X = 10 and Y = -5.
  if (dot == String::npos || dot == 0 || dot + 1 >= t.size()) return Default;
  TPoint p;
  if (!TryStrToInt(t.substr(0, dot), p.X) || !TryStrToInt(t.substr(dot + 1), p.Y)) return Default;
  return p;
}

void TVyxStorCustomXMLVault::WriteRect(const String& Section, const String& Ident, const TRect& Value) {
  WriteSimple(Section, Ident, "Rect",
              IntToStr(Value.Left) + "." + IntToStr(Value.Top) + "." + IntToStr(Value.Right) + "." + IntToStr(Value.Bottom));
}
TRect TVyxStorCustomXMLVault::ReadRect(const String& Section, const String& Ident, const TRect& Default) {
  String t;
  if (!ReadSimple(Section, Ident, {"Rect"}, t)) return Default;
  TRect r = Default;
  Integer* parts[4] = {&r.Left, &r.Top, &r.Right, &r.Bottom};
  size_t pos = 0;
  for (int i = 0; i < 4; ++i) {
    size_t dot = i < 3 ? t.find('.', pos) : t.size();
    // When the dots run out, the numbers already read are kept and the other sides stay as in
    // Default. A number that does not convert discards everything instead.
    if (dot == String::npos) break;
    Integer v;
    if (!TryStrToInt(t.substr(pos, dot - pos), v)) return Default;
    *parts[i] = v;
    pos = dot + 1;
  }
  return r;
}

void TVyxStorCustomXMLVault::WriteString(const String& Section, const String& Ident, const String& Value) {
  WriteSimple(Section, Ident, "String", EncryptString(Value));
}
String TVyxStorCustomXMLVault::ReadString(const String& Section, const String& Ident, const String& Default) {
  String t, v;
  // Text that cannot be decrypted reads as missing and gives Default.
  return ReadSimple(Section, Ident, {"String"}, t) && TryDecryptString(t, v) ? v : Default;
}

void TVyxStorCustomXMLVault::WriteStrings(const String& Section, const String& Ident, TStrings* Value) {
  TVyxStorXMLTag* sec = SectionTag(Section, true);
  RemoveChildren(sec, Ident);
  TVyxStorXMLTag* key = AddTag(sec, Ident, "Strings");
  // A null Value is stored as a key with Count 0, which reads back as an empty list.
  Integer n = Value ? Value->Count() : 0;
  key->SetAttribute("Count", IntToStr(n));
  for (Integer i = 0; i < n; ++i) {
    String line = Value->Get(i);
    TVyxStorXMLTag* s = AddTag(key, "String", "");
    // The number, not the position of the tag, decides the order when the lines are read.
    s->SetAttribute("Item", IntToStr(i));
    if (line.size() <= MaxWholeValue) {
      s->SetText(line);
      continue;
    }
    std::vector<String> pieces = Pieces(line);
    // Count on a line marks it as split and gives the total of its SubString tags. A line of 600
    // characters gets Count 2, with pieces of 449 and 151.
    s->SetAttribute("Count", IntToStr(Integer(pieces.size())));
    for (size_t k = 0; k < pieces.size(); ++k) {
      TVyxStorXMLTag* p = AddTag(s, "SubString", "");
      p->SetAttribute("Item", IntToStr(Integer(k)));
      p->SetText(pieces[k]);
    }
  }
  Changed();
}

void TVyxStorCustomXMLVault::ReadStrings(const String& Section, const String& Ident, TStrings* Value) {
  // The list is emptied first, so a missing key leaves it empty instead of keeping old lines.
  Value->Clear();
  TVyxStorXMLTag* sec = SectionTag(Section, false);
  if (!sec) return;
  TVyxStorXMLTag* key = nullptr;
  for (Integer i = 0; i < sec->GetSubTags()->Count() && !key; ++i) {
    TVyxStorXMLTag* k = sec->GetSubTags()->GetItems(i);
    // The type is part of the search, so a key of the same name but another type does not hide the
    // list.
    if (Trim(k->GetName()) == Trim(Ident) && TypeOf(k) == "Strings") key = k;
  }
  if (!key) return;
  Integer count = CountOf(key);
  // Lines by number, each found in one pass: a hostile Count costs no more than the tags present.
  std::map<Integer, std::vector<TVyxStorXMLTag*>> byItem;
  for (Integer j = 0; j < key->GetSubTags()->Count(); ++j) {
    TVyxStorXMLTag* s = key->GetSubTags()->GetItems(j);
    Integer item;
    // Lines numbered at or beyond Count are ignored. Missing numbers are not filled with blank
    // lines, so the result can be shorter than Count.
    if (ItemOf(s, item) && item >= 0 && item < count) byItem[item].push_back(s);
  }
  for (auto& [item, tags] : byItem)
    for (TVyxStorXMLTag* s : tags) {
      Integer pieces = CountOf(s);
      if (pieces <= 0) {
        Value->Add(s->GetText());
        continue;
      }
      std::map<Integer, String> parts;
      for (Integer j = 0; j < s->GetSubTags()->Count(); ++j) {
        TVyxStorXMLTag* p = s->GetSubTags()->GetItems(j);
        Integer k;
        // Pieces follow the same rule as lines: the name must be SubString and the number must lie
        // below the line's own Count.
        if (p->GetName() == "SubString" && ItemOf(p, k) && k >= 0 && k < pieces) parts[k] += p->GetText();
      }
      String line;
      for (auto& [k, text] : parts) line += text;
      Value->Add(line);
    }
}

// ---- property trees -------------------------------------------------------------------------------

void TVyxStorCustomXMLVault::AddValueTags(TVyxStorXMLTag* Parent, const String& Name, const String& Type,
                                          const String& Value) {
  if (Value.size() <= MaxWholeValue) {
    AddTag(Parent, Name, Type)->SetText(Value);
    return;
  }
  std::vector<String> pieces = Pieces(Value);
  // The pieces become siblings of one name under Parent, not children of a key as in WriteStrings.
  // Names under one parent must therefore differ between values, or JoinedPieces would mix them.
  for (size_t k = 0; k < pieces.size(); ++k) {
    TVyxStorXMLTag* t = AddTag(Parent, Name, Type);
    t->SetAttribute("Item", IntToStr(Integer(k)));
    // Counts the pieces after the first: 600 characters make two tags and Count 1. Joining does
    // not depend on it, as JoinedPieces goes by Item.
    if (k == 0) t->SetAttribute("Count", IntToStr(Integer(pieces.size()) - 1));
    t->SetText(pieces[k]);
  }
}

void TVyxStorCustomXMLVault::WriteData(TVyxStorXMLTag* Tag, const String& Name, Integer Size, const void* Buffer,
                                       const String& Type) {
  TMemoryStream data;
  if (Size > 0) data.WriteBuffer(Buffer, Size);
  if (FCompressedStream) {
    TMemoryStream packed;
    // Compression covers the whole value before it is cut, so the reader must join all chunks
    // before it can unpack. The packed bytes then replace the content of data, and the code below
    // handles both cases alike.
    data.SetPosition(0);
    VyxStorSaveCompressedStream(&data, &packed, Integer(data.Size()));
    data.Clear();
    packed.SetPosition(0);
    data.CopyFrom(&packed, packed.Size());
  }
  const Byte* p = static_cast<const Byte*>(data.Memory());
  size_t size = size_t(data.Size());
  if (size <= ChunkSize) {
    TVyxStorXMLTag* t = AddTag(Tag, Name, Type);
    t->SetAttribute("Item", "0");
    t->SetText(VyxStorBinToHex(p, size));
    return;
  }
  Integer chunks = 0;
  // A size that is a multiple of 450 ends with an empty chunk: 900 bytes give Items 0, 1 and 2,
  // the last without data. It adds nothing when the chunks are joined.
  for (size_t k = 0; k * ChunkSize <= size; ++k, ++chunks) {
    size_t n = std::min(ChunkSize, size - k * ChunkSize);
    TVyxStorXMLTag* t = AddTag(Tag, Name, Type);
    t->SetAttribute("Item", IntToStr(Integer(k)));
    t->SetText(VyxStorBinToHex(p + k * ChunkSize, n));
  }
  // The number of chunks goes on the enclosing tag, not on the first chunk as in Save.
  Tag->SetAttribute("Count", IntToStr(chunks));
}

// Takes exactly one value off the reader and adds its tags to Parent. Every branch has to consume
// its value completely, since the next read expects a property name or a list end right after it.
// NextValue only looks ahead, which is why the branches for sets, binaries, lists and collections
// call ReadValue first to pass the type marker.
void TVyxStorCustomXMLVault::ConvertValue(TReader& R, TVyxStorXMLTag* Parent, const String& Name) {
  switch (R.NextValue()) {
    case vaInt8:
    case vaInt16:
    case vaInt32: AddTag(Parent, Name, "Integer")->SetText(IntToStr(EncryptInteger(R.ReadInteger()))); break;
    case vaInt64: AddTag(Parent, Name, "Int64")->SetText(IntToStr(EncryptInt64(R.ReadInt64()))); break;
    case vaExtended: AddTag(Parent, Name, "Extended")->SetText(FloatText(R.ReadFloat())); break;
    case vaSingle: AddTag(Parent, Name, "Single")->SetText(FloatText(R.ReadSingle())); break;
    case vaCurrency: AddTag(Parent, Name, "Currency")->SetText(CurrToStr(R.ReadCurrency(), Invariant())); break;
    // The whole date-time: a date alone would lose the time of day.
    case vaDate: AddTag(Parent, Name, "Date")->SetText(DateTimeToStr(R.ReadDate())); break;
    case vaString:
    // The text is encrypted as a whole and cut afterwards, so WriteSimpleValue has to join the
    // pieces before decrypting.
    case vaLString: AddValueTags(Parent, Name, "String", EncryptString(R.ReadString())); break;
    case vaWString:
    // Base64 is applied to the program's narrow string; WriteSimpleValue decodes it and widens it
    // with AnsiToWide.
    case vaUTF8String: AddValueTags(Parent, Name, "WideString", Base64Encode(R.ReadString())); break;
    case vaIdent:
    case vaFalse:
    case vaTrue:
    case vaNil: AddTag(Parent, Name, "Identifier")->SetText(R.ReadIdent()); break;
    case vaSet: {
      R.ReadValue();
      String names;
      // A set is a run of names closed by an empty string. They are stored with one blank between
      // them, as in "fsBold fsItalic".
      for (String s = R.ReadStr(); !s.empty(); s = R.ReadStr()) names += (names.empty() ? "" : " ") + s;
      AddTag(Parent, Name, "Set")->SetText(names);
      break;
    }
    case vaBinary: {
      R.ReadValue();
      Integer len = 0;
      R.Read(&len, 4);
      // A negative length would turn into an enormous size_t in the allocation below.
      if (len < 0) throw EReadError("Stream read error");
      String bytes(size_t(len), '\0');
      if (len > 0) R.Read(bytes.data(), len);
      WriteData(Parent, Name, len, bytes.data(), "Binary");
      break;
    }
    case vaList: {
      R.ReadValue();
      TVyxStorXMLTag* t = AddTag(Parent, Name, "List");
      // List elements have no names in the stream, so they get value1, value2 and so on. Distinct
      // names also keep JoinedPieces from running the pieces of two long elements together.
      for (Integer i = 1; !R.EndOfList(); ++i) ConvertValue(R, t, "value" + IntToStr(i));
      R.ReadListEnd();
      break;
    }
    case vaCollection: {
      R.ReadValue();
      TVyxStorXMLTag* t = AddTag(Parent, Name, "Collection");
      for (Integer i = 1; !R.EndOfList(); ++i) {
        // Order values carry nothing the items' positions do not.
        if (IsIntegerValueType(R.NextValue())) R.ReadInt64();
        R.ReadListBegin();
        // The type CollectionItem lets WriteContainer recognise an item even when it has no
        // properties.
        TVyxStorXMLTag* item = AddTag(t, "item" + IntToStr(i), "CollectionItem");
        while (!R.EndOfList()) {
          String pn = R.ReadStr();
          ConvertValue(R, item, pn);
        }
        R.ReadListEnd();
      }
      R.ReadListEnd();
      break;
    }
    default: R.SkipValue(); break;  // no tag form: passed over, the rest stays in step
  }
}

void TVyxStorCustomXMLVault::SaveObject(TStream* Stream, const String& Section, const String& Type) {
  Open();
  Stream->SetPosition(0);
  TVyxStorXMLTag* sec = SectionTag(Section, true);
  TReader r(Stream, 4096);
  r.ReadListBegin();
  // The key is named by the stream, not by a parameter. An existing tag of that name is not
  // replaced here; WriteObjectKey has removed it before.
  TVyxStorXMLTag* key = AddTag(sec, r.ReadString(), Type);
  // Several property lists may follow the name; all of them go into the same key.
  while (!r.EndOfList()) {
    r.ReadListBegin();
    while (!r.EndOfList()) {
      String pn = r.ReadStr();
      ConvertValue(r, key, pn);
    }
    r.ReadListEnd();
  }
  r.ReadListEnd();
  Changed();
}

// Tags back into stream values. A value that does not decode is left out with its name, so the
// property keeps the value it has: a damaged value reads as missing.
bool TVyxStorCustomXMLVault::WriteSimpleValue(TVyxStorXMLTag* Parent, TVyxStorXMLTag* Tag, TWriter* W, bool WithName) {
  String ty = TypeOf(Tag), text = Tag->GetText();
  auto name = [&] {
    // Each branch calls this only once its value is ready: a name already in the stream cannot be
    // taken back and would be followed by the wrong value.
    if (WithName) W->WriteStr(Tag->GetName());
  };
  if (ty == "Integer") {
    Integer v;
    if (!TryStrToInt(Trim(text), v)) return false;
    name();
    W->WriteInteger(DecryptInteger(v));
  } else if (ty == "Int64") {
    Int64 v;
    if (!TryStrToInt64(Trim(text), v)) return false;
    name();
    W->WriteInteger(DecryptInt64(v));
  } else if (ty == "Extended" || ty == "Single") {
    Extended v;
    if (!ParseFloat(text, v)) return false;
    name();
    // The two types share their parsing but go back as the kind they came from, so a Single is not
    // widened on the round trip.
    if (ty == "Single") W->WriteSingle(Single(v));
    else W->WriteFloat(v);
  } else if (ty == "Currency") {
    Currency c;
    if (!TryStrToCurr(Trim(text), c, Invariant())) return false;
    name();
    W->WriteCurrency(c);
  } else if (ty == "Date") {
    TDateTime d;
    if (!TryStrToDateTime(Trim(text), d)) return false;
    name();
    W->WriteDate(d);
  } else if (ty == "String") {
    String v;
    if (!TryDecryptString(JoinedPieces(Parent, Tag), v)) return false;
    name();
    W->WriteString(v);
  } else if (ty == "WideString") {
    String v, joined = JoinedPieces(Parent, Tag);
    if (!VyxStorTryBase64Decode(joined, v)) return false;
    name();
    W->WriteWideString(AnsiToWide(v));
  } else if (ty == "Identifier") {
    String v = Trim(text);
    // An identifier has a one-byte length in the stream, so more than 255 characters cannot be
    // written.
    if (v.empty() || v.size() > 255) return false;
    name();
    W->WriteIdent(v);
  } else if (ty == "Set") {
    name();
    W->WriteValue(vaSet);
    TSysCharSet blank{' '};
    // Words are counted from 1 and the loop ends when there is no further one. Empty text writes
    // just the closing empty string, which is an empty set.
    for (Integer i = 1; WordPosition(i, text, blank) > 0; ++i) W->WriteStr(ExtractWord(i, text, blank));
    W->WriteStr("");
  } else if (ty == "Binary") {
    String hex = JoinedPieces(Parent, Tag), bytes;
    if (!VyxStorHexToBin(hex, bytes)) return false;
    // FCompressedStream must be set as it was when the value was written, because the tag does not
    // record whether its bytes are packed.
    if (FCompressedStream) {
      TStringStream in(bytes);
      TMemoryStream out;
      try {
        VyxStorLoadCompressedStream(&in, &out);
      } catch (EReadError&) {
        // Data that do not unpack count as a damaged value, so the property is left out and
        // loading goes on.
        return false;
      }
      bytes.assign(static_cast<const char*>(out.Memory()), size_t(out.Size()));
    }
    name();
    W->WriteValue(vaBinary);
    Integer len = Integer(bytes.size());
    W->Write(&len, 4);
    if (len > 0) W->Write(bytes.data(), len);
  } else {
    return false;
  }
  return true;
}

// Writes the value without its name; where a name belongs in front, the caller has written it.
void TVyxStorCustomXMLVault::WriteContainer(TVyxStorXMLTag* Tag, TWriter* W) {
  TVyxStorXMLTags* subs = Tag->GetSubTags();
  if (TypeOf(Tag) == "Collection") {
    W->WriteValue(vaCollection);
    for (Integer i = 0; i < subs->Count(); ++i) {
      TVyxStorXMLTag* item = subs->GetItems(i);
      // Passes over stray tags. An empty tag of type CollectionItem still gets its empty list, so
      // the collection keeps its number of items.
      if (item->GetSubTags()->Count() == 0 && TypeOf(item) != "CollectionItem") continue;
      W->WriteListBegin();
      for (Integer j = 0; j < item->GetSubTags()->Count(); ++j) {
        TVyxStorXMLTag* p = item->GetSubTags()->GetItems(j);
        if (IsContainer(p) && IsFirstPiece(p)) {
          W->WriteStr(p->GetName());
          WriteContainer(p, W);
        }
      }
      for (Integer j = 0; j < item->GetSubTags()->Count(); ++j) {
        TVyxStorXMLTag* p = item->GetSubTags()->GetItems(j);
        // Later pieces are skipped here, as WriteSimpleValue fetches them through item. A value
        // that does not decode is dropped, and the rest of the item is still written.
        if (!IsContainer(p) && IsFirstPiece(p)) WriteSimpleValue(item, p, W, true);
      }
      W->WriteListEnd();
    }
    W->WriteListEnd();
    return;
  }
  // Any container that is not a Collection is written as a list, whose elements stand without
  // names.
  W->WriteListBegin();
  for (Integer i = 0; i < subs->Count(); ++i)
    if (IsContainer(subs->GetItems(i))) WriteContainer(subs->GetItems(i), W);
  for (Integer i = 0; i < subs->Count(); ++i) {
    TVyxStorXMLTag* v = subs->GetItems(i);
    if (!IsContainer(v) && IsFirstPiece(v)) WriteSimpleValue(Tag, v, W, false);
  }
  W->WriteListEnd();
}

// Turns one key into stream form: its name, then a list of property names and values. That is the
// layout Save and SaveObject read. Containers are written before simple values, so the properties
// may come out in another order than in the document.
void TVyxStorCustomXMLVault::LoadComponent(TVyxStorXMLTag* Tag, TWriter* Writer) {
  if (!Tag) return;
  Writer->WriteString(Tag->GetName());
  Writer->WriteListBegin();
  TVyxStorXMLTags* subs = Tag->GetSubTags();
  for (Integer i = 0; i < subs->Count(); ++i) {
    TVyxStorXMLTag* p = subs->GetItems(i);
    if (IsContainer(p) && IsFirstPiece(p)) {
      Writer->WriteStr(p->GetName());
      WriteContainer(p, Writer);
    }
  }
  for (Integer i = 0; i < subs->Count(); ++i) {
    TVyxStorXMLTag* p = subs->GetItems(i);
    if (!IsContainer(p) && IsFirstPiece(p)) WriteSimpleValue(Tag, p, Writer, true);
  }
  Writer->WriteListEnd();
}

void TVyxStorCustomXMLVault::WriteObjectKey(const String& Section, const String& Ident, TPersistent* Obj,
                                            TComponent* Comp, const String& Type) {
  TVyxStorXMLTag* sec = SectionTag(Section, true);
  RemoveChildren(sec, Ident);
  TMemoryStream m;
  {
    TVyxOSWriter w(&m, 4096);
    // A component is its own root. A plain object is written relative to the storage's owner, or
    // to the storage itself when it has none, and ReadObjectKeys chooses the root in the same way.
    TComponent* root = Comp ? Comp : (Owner() ? Owner() : this);
    if (Comp) DoCustomRootWrite(Comp, root);
    w.SetRoot(root);
    w.WriteListBegin();
    if (Comp) w.VyxWriteComponent(Comp);
    else w.VyxWriteObject(Obj, Ident);
    w.WriteListEnd();
  }
  // SectionOf settles "" to a name here, so the key goes into the section it was just removed
  // from.
  SaveObject(&m, SectionOf(Section), Type);
}

// Turns matching keys back into a component stream and reads it into the object. Every key of that
// name and type is applied in document order, so a later one overrides an earlier one. The result
// says whether there was at least one.
bool TVyxStorCustomXMLVault::ReadObjectKeys(const String& Section, const String& Ident, TPersistent* Obj,
                                            TComponent* Comp, const String& Type) {
  TVyxStorXMLTag* sec = SectionTag(Section, false);
  if (!sec) return false;
  bool found = false;
  for (Integer i = 0; i < sec->GetSubTags()->Count(); ++i) {
    TVyxStorXMLTag* k = sec->GetSubTags()->GetItems(i);
    if (Trim(k->GetName()) != Trim(Ident) || TypeOf(k) != Type) continue;
    TMemoryStream m;
    {
      TWriter w(&m, 4096);
      w.WriteListBegin();
      LoadComponent(k, &w);
      w.WriteListEnd();
    }
    m.SetPosition(0);
    TVyxOSReader r(&m, 4096);
    TComponent* root = Comp ? Comp : (Owner() ? Owner() : this);
    if (Comp) DoCustomRootRead(Comp, root);
    // Must be matched by EndGlobalLoading on every way out, which is why the handler below ends it
    // before passing the exception on.
    BeginGlobalLoading();
    try {
      r.ReadListBegin();
      r.SetRoot(root);
      while (!r.EndOfList()) {
        if (Comp) r.VyxReadProperty();
        else r.VyxReadObject(Obj);
      }
      r.ReadListEnd();
      // References to other components are resolved once all properties are read; what stays
      // unresolved is dropped by RemoveFixupReferences, on success and on failure alike.
      GlobalFixupReferences();
    } catch (...) {
      RemoveFixupReferences(root, String());
      EndGlobalLoading();
      throw;
    }
    RemoveFixupReferences(root, String());
    EndGlobalLoading();
    found = true;
  }
  return found;
}

void TVyxStorCustomXMLVault::WriteObject(const String& Section, const String& Ident, TPersistent* Value) {
  if (Value) WriteObjectKey(Section, Ident, Value, nullptr, "Object");
}
TPersistent* TVyxStorCustomXMLVault::ReadObject(const String& Section, const String& Ident, TPersistent* Value) {
  // Returns nullptr when no key was found, so a caller can tell that Value was left as it was.
  // ReadFont returns Value in either case.
  return Value && ReadObjectKeys(Section, Ident, Value, nullptr, "Object") ? Value : nullptr;
}
void TVyxStorCustomXMLVault::WriteFont(const String& Section, const String& Ident, TFont* Value) {
  if (Value) WriteObjectKey(Section, Ident, Value, nullptr, "Font");
}
TFont* TVyxStorCustomXMLVault::ReadFont(const String& Section, const String& Ident, TFont* Value) {
  if (Value) ReadObjectKeys(Section, Ident, Value, nullptr, "Font");
  return Value;
}
void TVyxStorCustomXMLVault::WriteComponent(TComponent* Component, const String& Section) {
  // The component's name is the key, so after a rename the values stored under the old name are no
  // longer found.
  if (Component) WriteObjectKey(Section, Component->Name(), Component, Component, "Component");
}
TComponent* TVyxStorCustomXMLVault::ReadComponent(const String& Section, TComponent* Component) {
  return Component && ReadObjectKeys(Section, Component->Name(), Component, Component, "Component") ? Component
                                                                                                     : nullptr;
}

// ---- the properties storage's stream ----------------------------------------------------------------

void TVyxStorCustomXMLVault::Save(TMemoryStream* Stream) {
  TVyxAbstractStorageVault::Save(Stream);
  Open();
  // Handlers see the stream after the inherited Save and before it is turned into tags, so what
  // they change is what gets stored.
  DoOnSaveStream(this, Stream);
  Stream->SetPosition(0);
  TVyxStorXMLTag* sec = SectionTag("", true);
  if (FBinaryStream) {
    RemoveChildren(sec, "DATA");
    const Byte* p = static_cast<const Byte*>(Stream->Memory());
    size_t size = size_t(Stream->Size());
    TVyxStorXMLTag* first = nullptr;
    Integer chunks = 0;
    // Runs at least once, even for an empty stream, so first is never null after the loop. A
    // stream of 1000 bytes gives chunks of 450, 450 and 100.
    for (size_t k = 0; k * ChunkSize <= size; ++k, ++chunks) {
      TVyxStorXMLTag* t = AddTag(sec, "DATA", "Binary");
      t->SetAttribute("Item", IntToStr(Integer(k)));
      t->SetText(VyxStorBinToHex(p + k * ChunkSize, std::min(ChunkSize, size - k * ChunkSize)));
      if (!first) first = t;
    }
    // Load looks for this Count on the tag with Item 0 and ignores chunks numbered at or beyond
    // it.
    first->SetAttribute("Count", IntToStr(chunks));
  } else {
    TReader r(Stream, 4096);
    r.ReadListBegin();
    // Each entry replaces its old tag whole, so a property back at its default (and no longer
    // written) cannot return with its old value; entries of one name in one stream are merged.
    std::set<String> seen;
    while (!r.EndOfList()) {
      String name = r.ReadString();
      TVyxStorXMLTag* tag = nullptr;
      // The second member of the insert result is true only the first time a name appears in this
      // stream.
      if (seen.insert(name).second) {
        RemoveChildren(sec, name);
        tag = AddTag(sec, name, "Component");
      } else {
        // Cannot be missing: the first entry of this name added the tag.
        tag = sec->GetSubTags()->FindByName(name, true, false);
      }
      // A null in place of the property list means an entry without properties; its tag stays, but
      // empty.
      if (r.NextValue() == vaNull) {
        r.ReadValue();
        continue;
      }
      r.ReadListBegin();
      while (!r.EndOfList()) {
        String pn = r.ReadStr();
        // Within merged entries the later value of a property replaces the earlier one, including
        // all its pieces.
        RemoveChildren(tag, pn);
        ConvertValue(r, tag, pn);
      }
      r.ReadListEnd();
    }
    r.ReadListEnd();
  }
  Changed();
  // Writes the file and drops the tree, so tag pointers do not survive a Save; the next access
  // reads the file again.
  Close();
}

void TVyxStorCustomXMLVault::Load(TMemoryStream* Stream) {
  // With neither a file nor an open tree there is nothing to load: the stream stays untouched and
  // the inherited Load does not run.
  if (!FileExists(GetDataFile()) && !FOpened) return;
  Open();
  TVyxStorXMLTag* root = FXML->XMLStorTags->FindByName(FMainTag, true, false);
  TVyxStorXMLTag* sec = root ? root->GetSubTags()->FindByName(CurrentSection(), true, false) : nullptr;
  if (FBinaryStream) {
    // Only the binary form treats a missing section as an error; the other form goes on with an
    // empty list.
    if (!sec) throw Exception("Data not be found!");
    Integer count = 0;
    for (Integer i = 0; i < sec->GetSubTags()->Count(); ++i) {
      TVyxStorXMLTag* t = sec->GetSubTags()->GetItems(i);
      Integer item;
      if (t->GetName() == "DATA" && ItemOf(t, item) && item == 0) {
        // A pass of its own, because the count has to be known before any chunk is judged and the
        // tag with Item 0 need not come first.
        count = CountOf(t);
        break;
      }
    }
    std::map<Integer, String> chunks;
    for (Integer i = 0; i < sec->GetSubTags()->Count(); ++i) {
      TVyxStorXMLTag* t = sec->GetSubTags()->GetItems(i);
      Integer item;
      if (t->GetName() != "DATA" || TypeOf(t) != "Binary" || !ItemOf(t, item) || item < 0 || item >= count) continue;
      String bytes;
      // A bad chunk stops the load, unlike a single damaged property, since a stream with a hole
      // in it could not be read any further.
      if (!VyxStorHexToBin(Trim(t->GetText()), bytes)) throw EReadError("Damaged binary data in section " + CurrentSection());
      chunks[item] += bytes;
    }
    // Chunks are written by number, so the order of the tags does not matter.
    for (auto& [item, bytes] : chunks) Stream->WriteString(bytes);
  } else {
    TWriter w(Stream, 4096);
    w.WriteListBegin();
    if (sec)
      for (Integer i = 0; i < sec->GetSubTags()->Count(); ++i) {
        TVyxStorXMLTag* t = sec->GetSubTags()->GetItems(i);
        // Keys written by WriteString, WriteInteger and the like may share the section; they have
        // other types and are passed over.
        if (TypeOf(t) == "Component") LoadComponent(t, &w);
      }
    w.WriteListEnd();
  }
  // The writer above has gone out of scope and flushed its buffer, so the stream is complete
  // before it is rewound for the handlers and the inherited Load.
  Stream->SetPosition(0);
  DoOnLoadStream(this, Stream);
  TVyxAbstractStorageVault::Load(Stream);
  Stream->SetPosition(0);
}
