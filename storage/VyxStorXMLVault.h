// The XML vault: one XML file held in memory as a storage XML document while the vault is open.
// Root tag, one tag per section, one tag per key with a Type attribute; objects, components and
// the properties storage's entries as trees of property tags converted from and to the
// component stream.
#pragma once

#include "VyxStorBase.h"
#include "VyxStorXMLSupport.h"

// Serves the abstract vault's section and key calls from an XML document. Simple values are
// handled as a text paired with a type name, while objects and components pass between tags and
// the component stream through TReader and TWriter helpers. The calls share one document pointer,
// an open flag and a dirty flag, and both flags start false. Reading and writing the file are two
// virtual methods, so a derived form can change the file format and leave the section and key
// handling alone.
class TVyxStorCustomXMLVault : public TVyxAbstractStorageVault {
  VYX_CLASS(TVyxStorCustomXMLVault, TVyxAbstractStorageVault)
  explicit TVyxStorCustomXMLVault(TComponent* AOwner);
  // Writes pending changes of an open vault first.
  ~TVyxStorCustomXMLVault() override;

  void Save(TMemoryStream* Stream) override;
  void Load(TMemoryStream* Stream) override;
  void Open() override;
  void Close() override;
  void Update() override;
  // The key comes first here and the section second, the reverse of DeleteKey and the typed calls.
  // Both are String, so swapped arguments still compile.
  bool KeyExists(const String& Key, const String& Section) override;
  void ReadKeys(TStrings* Strings, const String& Section) override;
  Integer KeyCount(const String& Section) override;
  bool SectionExists(const String& Section) override;
  void AddSection(const String& Section) override;
  bool RenameSection(const String& OldName, const String& NewName) override;
  bool RemoveSection(const String& Section) override;
  bool DeleteSection(const String& Section) override;
  bool ClearSection(const String& Section) override;
  void DeleteKey(const String& Section, const String& Key) override;
  void WriteBool(const String& Section, const String& Ident, Boolean Value) override;
  Boolean ReadBool(const String& Section, const String& Ident, Boolean Default) override;
  void WriteColor(const String& Section, const String& Ident, TColor Value) override;
  TColor ReadColor(const String& Section, const String& Ident, TColor Default) override;
  void WriteComponent(TComponent* Component, const String& Section) override;
  TComponent* ReadComponent(const String& Section, TComponent* Component) override;
  // The date, time and date-time pairs share TDateTime, whose whole part counts days and whose
  // fraction is the time of day: 1.25 is day 1 at 06:00. The compiler therefore cannot notice a
  // value written by one pair and read by another.
  void WriteDate(const String& Section, const String& Ident, TDateTime Value) override;
  TDateTime ReadDate(const String& Section, const String& Ident, TDateTime Default) override;
  void WriteDateTime(const String& Section, const String& Ident, TDateTime Value) override;
  TDateTime ReadDateTime(const String& Section, const String& Ident, TDateTime Default) override;
  void WriteFloat(const String& Section, const String& Ident, Double Value) override;
  Double ReadFloat(const String& Section, const String& Ident, Double Default) override;
  void WriteObject(const String& Section, const String& Ident, TPersistent* Value) override;
  TPersistent* ReadObject(const String& Section, const String& Ident, TPersistent* Value) override;
  void WriteFont(const String& Section, const String& Ident, TFont* Value) override;
  TFont* ReadFont(const String& Section, const String& Ident, TFont* Value) override;
  void WriteInteger(const String& Section, const String& Ident, Integer Value) override;
  Integer ReadInteger(const String& Section, const String& Ident, Integer Default) override;
  // Needed for values beyond the 32-bit Integer range, which ends at 2147483647; 3000000000 fits
  // only here.
  void WriteInt64(const String& Section, const String& Ident, Int64 Value) override;
  Int64 ReadInt64(const String& Section, const String& Ident, Int64 Default) override;
  void WritePoint(const String& Section, const String& Ident, const TPoint& Value) override;
  TPoint ReadPoint(const String& Section, const String& Ident, const TPoint& Default) override;
  void WriteRect(const String& Section, const String& Ident, const TRect& Value) override;
  TRect ReadRect(const String& Section, const String& Ident, const TRect& Default) override;
  void WriteString(const String& Section, const String& Ident, const String& Value) override;
  String ReadString(const String& Section, const String& Ident, const String& Default) override;
  void WriteStrings(const String& Section, const String& Ident, TStrings* Value) override;
  // There is no Default and no result as in the scalar reads; the caller supplies the list that
  // takes the lines.
  void ReadStrings(const String& Section, const String& Ident, TStrings* Value) override;
  void WriteTime(const String& Section, const String& Ident, TDateTime Value) override;
  TDateTime ReadTime(const String& Section, const String& Ident, TDateTime Default) override;
  void ReadSection(const String& Section, TStrings* Strings) override;
  void ReadSections(TStrings* Strings) override;
  // The extension is given without a leading dot.
  String Extension() override { return "xml"; }

  // Deletes the data file and forgets every section.
  void Delete();
  // Removes every key Key of the section whose attributes hold TypeAttribute (quotes aside).
  void DeleteKeyEx(const String& Section, const String& Key, const String& TypeAttribute);
  void SaveObject(TStream* Stream, const String& Section, const String& Type);
  // Despite the name, the data runs from the tag into Writer; SaveObject is the opposite
  // direction, from a stream into a section.
  void LoadComponent(TVyxStorXMLTag* Tag, TWriter* Writer);
  // Buffer is untyped, so the caller must guarantee Size readable bytes whose layout fits Type.
  void WriteData(TVyxStorXMLTag* Tag, const String& Name, Integer Size, const void* Buffer, const String& Type);

  const String& GetHeader() const { return FHeader; }
  void SetHeader(const String& Value);
  const String& GetFooter() const { return FFooter; }
  void SetFooter(const String& Value);
  const String& GetMainTag() const { return FMainTag; }
  // Only stores the name; the call itself neither renames a tag in the document nor sets FDirty.
  void SetMainTag(const String& Value) { FMainTag = Value; }
  // Hands out the vault's own pointer, not a copy, and the call does not set FDirty.
  TVyxStorXML* Document() const { return FXML; }
  bool Opened() const { return FOpened; }

 protected:
  // The file's text as the document parses it, and the file written from the document; the
  // binary form overrides both.
  virtual String ReadDataFile(const String& FileName);
  // Once this class's destructor is running, a call made there no longer reaches a derived
  // override. A derived form must therefore write its pending changes in its own destructor.
  virtual void WriteDataFile(const String& FileName);
  bool IsHeaderStored() const;
  bool IsFooterStored() const;
  bool IsMainTagStored() const;

  bool FBinaryFile = false;

 private:
  String CurrentSection() const;
  String SectionOf(const String& Section) const;
  TVyxStorXMLTag* RootTag(bool Create);
  TVyxStorXMLTag* SectionTag(const String& Section, bool Create);
  TVyxStorXMLTag* FindKey(const String& Section, const String& Ident);
  void Changed();
  void WriteSimple(const String& Section, const String& Ident, const String& Type, const String& Text);
  // Several type names can be given for one read. The bool result is separate from Text, so an
  // empty text need not be taken for a missing key.
  bool ReadSimple(const String& Section, const String& Ident, std::initializer_list<const char*> Types, String& Text);
  void AddValueTags(TVyxStorXMLTag* Parent, const String& Name, const String& Type, const String& Value);
  // The reader is passed by reference and moves on as values are taken from it, so tags have to be
  // built in stream order.
  void ConvertValue(TReader& R, TVyxStorXMLTag* Parent, const String& Name);
  void WriteContainer(TVyxStorXMLTag* Tag, TWriter* W);
  bool WriteSimpleValue(TVyxStorXMLTag* Parent, TVyxStorXMLTag* Tag, TWriter* W, bool WithName);
  void WriteObjectKey(const String& Section, const String& Ident, TPersistent* Obj, TComponent* Comp, const String& Type);
  bool ReadObjectKeys(const String& Section, const String& Ident, TPersistent* Obj, TComponent* Comp, const String& Type);

  String FHeader;
  String FFooter;
  String FMainTag = "VyxStorageData";
  // Has no initializer here, unlike the flags below, so the constructor must set it before any
  // use.
  TVyxStorXML* FXML;
  bool FOpened = false;
  bool FDirty = false;
};

class TVyxStorXMLVault : public TVyxStorCustomXMLVault {
  VYX_CLASS(TVyxStorXMLVault, TVyxStorCustomXMLVault)
  VYX_PUBLISHED(TVyxStorXMLVault)
  using TVyxStorCustomXMLVault::TVyxStorCustomXMLVault;
};
