// What the RTF reader learns of a file: the header values and the font, file, colour and style
// tables. A number the file did not give is -1, a text "UNDEF", an enumeration its UNDEF value,
// a flag false.
#pragma once

#include "Classes.h"
#include "TypInfo.h"

// A field F<Name> with Get<Name>/<Name>/Set<Name>.
#define VYX_RTF_FIELD(T, N, D)                  \
 public:                                        \
  T Get##N() const { return F##N; }             \
  T N() const { return F##N; }                  \
  void Set##N(const T& Value) { F##N = Value; } \
                                                \
 private:                                       \
  T F##N = D;                                   \
                                                \
 public:

// In these enumerations the UNDEF member comes first and has the value 0, so a value-initialised
// variable reads as unknown. TVyxRTFCharTextDataType and TVyxRTFParaType have no such member.
enum class TVyxRTFCharSet { csUNDEF, csANSI, csMAC, csPC, csPCA };
enum class TVyxRTFFontFamily { ffUNDEF, ffNIL, ffROMAN, ffSWISS, ffMODERN, ffSCRIPT, ffDECOR, ffTECH, ffBIDI };
enum class TVyxRTFEmbFontType { ftUNDEF, ftNIL, ftTRUETYPE };
// Records hold these in a set, so one file entry can have several sources at once, such as
// fsVALIDDOS with fsNETWORK.
enum class TVyxRTFFileSource { fsUNDEF, fsVALIDMAC, fsVALIDDOS, fsVALIDNTFS, fsVALIDHPFS, fsNETWORK };
using TVyxRTFFileSources = TSet<TVyxRTFFileSource>;
// The members are spelled like the RTF border control words, so brdrs stands for \brdrs. A border
// keeps them in a set, which lets several words apply to one border.
enum class TVyxRTFBRDRK {
  brdrUNDEF, brdrs, brdrth, brdrsh, brdrdb, brdrdot, brdrdash, brdrhair, brdrdashsm, brdrdashd,
  brdrdashdd, brdrtriple, brdrtnthsg, brdrthtnsg, brdrtnthtnsg, brdrtnthmg, brdrthtnmg,
  brdrtnthtnmg, brdrtnthlg, brdrthtnlg, brdrtnthtnlg, brdrwavy, brdrwavydb, brdrdashdotstr,
  brdremboss, brdrengrave
};
using TVyxRTFBRDRKS = TSet<TVyxRTFBRDRK>;
enum class TVyxRTFParaAlignment { paUNDEF, paLeft, paRight, paCenter, paJustify };
enum class TVyxRTFBiDi { bidiUNDEF, bidiRTL, bidiLTR };
// Used through TVyxRTFShiftState, where Ctrl with Shift is the set of ssCtrl and ssShift, and no
// modifier is the empty set.
enum class TVyxRTFShiftStateItem { ssUNDEF, ssShift, ssAlt, ssCtrl };
using TVyxRTFShiftState = TSet<TVyxRTFShiftStateItem>;
enum class TVyxRTFCharTextDataType { cttPDATA };
enum class TVyxRTFParaType { ptTEXT, ptROW };

// One object shared by the whole program, because it is inline. An empty string is a different
// state from this marker, so test for a missing text by comparing with VyxRTFUndef, not by
// checking for an empty one.
inline const String VyxRTFUndef = "UNDEF";

// One font entry. ID is a field of its own, separate from the record's index in the table, so
// finding a font by its number means searching on ID.
class TVyxRTFFontTableRecord : public TCollectionItem {
  VYX_CLASS(TVyxRTFFontTableRecord, TCollectionItem)
  explicit TVyxRTFFontTableRecord(TCollection* Collection) : TCollectionItem(Collection) {}
  // The defaults of 0 and empty text in this record are not the unknown markers;
  // TVyxRTFFontTable::Add puts those in. A record made another way would look like font 0 with
  // charset 0.
  VYX_RTF_FIELD(Integer, ID, 0)
  VYX_RTF_FIELD(TVyxRTFFontFamily, FontFamily, TVyxRTFFontFamily::ffUNDEF)
  VYX_RTF_FIELD(Integer, Charset, 0)
  VYX_RTF_FIELD(Integer, FontPitch, 0)
  VYX_RTF_FIELD(Boolean, NontaggedName, false)
  VYX_RTF_FIELD(Integer, CodePage, 0)
  VYX_RTF_FIELD(String, FontName, String())
  VYX_RTF_FIELD(String, AltFontName, String())
  VYX_RTF_FIELD(TVyxRTFEmbFontType, EmbFontType, TVyxRTFEmbFontType::ftUNDEF)
  VYX_RTF_FIELD(Integer, EmbFontCodePage, 0)
  VYX_RTF_FIELD(String, EmbFontFileName, String())
  VYX_RTF_FIELD(String, Panose, String())
};

// One entry of the file table, found by its ID field like a font, not by its position.
class TVyxRTFFileTableRecord : public TCollectionItem {
  VYX_CLASS(TVyxRTFFileTableRecord, TCollectionItem)
  explicit TVyxRTFFileTableRecord(TCollection* Collection) : TCollectionItem(Collection) {}
  // As with fonts, TVyxRTFFileTable::Add replaces these zeros and the empty name with -1 and
  // UNDEF.
  VYX_RTF_FIELD(Integer, ID, 0)
  VYX_RTF_FIELD(Integer, RelativePos, 0)
  VYX_RTF_FIELD(Integer, OsNum, 0)
  VYX_RTF_FIELD(TVyxRTFFileSources, FileSources, TVyxRTFFileSources())
  VYX_RTF_FIELD(String, FileName, String())
};

// Has no ID, so a colour is identified by its index in the table. An entry without values still
// needs a record: if the first entry is empty and the second is red, red must be at index 1, and
// skipping the empty one would move it to 0.
class TVyxRTFColorTableRecord : public TCollectionItem {
  VYX_CLASS(TVyxRTFColorTableRecord, TCollectionItem)
  explicit TVyxRTFColorTableRecord(TCollection* Collection) : TCollectionItem(Collection) {}
  // The parts are plain Integers, wide enough to hold -1 beside 0 to 255; check for -1 before
  // packing them into a colour value.
  VYX_RTF_FIELD(Integer, Red, 0)
  VYX_RTF_FIELD(Integer, Green, 0)
  VYX_RTF_FIELD(Integer, Blue, 0)
};

// One border line. It is not a collection item and has no Add to prepare it, so its field defaults
// are already the unknown values.
class TVyxRTFBorder : public TObject {
  VYX_CLASS(TVyxRTFBorder, TObject)
  TVyxRTFBorder() = default;
  // An empty set means no kind was given; brdrUNDEF is not put in by default.
  VYX_RTF_FIELD(TVyxRTFBRDRKS, DrawKind, TVyxRTFBRDRKS())
  VYX_RTF_FIELD(Integer, Width, -1)
  VYX_RTF_FIELD(Integer, Color, -1)
  VYX_RTF_FIELD(Integer, Spacing, -1)
};

// Seven borders, created with the object, so the getters give a usable border from the start and a
// caller can fill it in place instead of setting a new one.
class TVyxRTFBorderDefs : public TObject {
  VYX_CLASS(TVyxRTFBorderDefs, TObject)
  TVyxRTFBorderDefs();
  ~TVyxRTFBorderDefs() override;
  // Copying is off because both copies would hold the same seven pointers and delete them twice.
  TVyxRTFBorderDefs(const TVyxRTFBorderDefs&) = delete;
  TVyxRTFBorderDefs& operator=(const TVyxRTFBorderDefs&) = delete;
  // Each setter frees the border it replaces and takes the new one.
#define VYX_RTF_BORDER(N)                                 \
  TVyxRTFBorder* Get##N() const { return F##N; }          \
  TVyxRTFBorder* N() const { return F##N; }               \
  void Set##N(TVyxRTFBorder* Value) {                     \
    if (Value != F##N) delete F##N;                       \
    F##N = Value;                                         \
  }
  // Setting the border already held changes nothing, thanks to the comparison before delete. Give
  // each side its own object: one border set as both Top and Left would be freed twice.
  VYX_RTF_BORDER(Top)
  VYX_RTF_BORDER(Bottom)
  VYX_RTF_BORDER(Left)
  VYX_RTF_BORDER(Right)
  VYX_RTF_BORDER(Bar)
  VYX_RTF_BORDER(Box)
  VYX_RTF_BORDER(IPB)
#undef VYX_RTF_BORDER

 private:
  // Owned, and assigned in the constructor; after a setter is called with null the getter returns
  // null too.
  TVyxRTFBorder* FTop;
  TVyxRTFBorder* FBottom;
  TVyxRTFBorder* FLeft;
  TVyxRTFBorder* FRight;
  TVyxRTFBorder* FBar;
  TVyxRTFBorder* FBox;
  TVyxRTFBorder* FIPB;
};

// Paragraph properties of a style. Nothing here resets them later, so the defaults below are
// themselves the unknown values, unlike those of the table records.
class TVyxRTFParaFormat : public TObject {
  VYX_CLASS(TVyxRTFParaFormat, TObject)
  TVyxRTFParaFormat() = default;
  // A flag is false both when the file leaves the word out and when it turns the property off; the
  // numbers can tell the two apart through -1. Flags that belong together, such as posxc, posxl
  // and posxr, are independent fields, and setting one does not clear the others.
  VYX_RTF_FIELD(Boolean, ParDef, false)
  VYX_RTF_FIELD(Integer, DesignatesParaStyle, -1)
  VYX_RTF_FIELD(Integer, Hyphpar, -1)
  VYX_RTF_FIELD(Boolean, Intbl, false)
  VYX_RTF_FIELD(Boolean, Keep, false)
  VYX_RTF_FIELD(Boolean, Nowidctl, false)
  VYX_RTF_FIELD(Boolean, Widctl, false)
  VYX_RTF_FIELD(Boolean, Keepn, false)
  VYX_RTF_FIELD(Integer, Level, -1)
  VYX_RTF_FIELD(Boolean, Noline, false)
  VYX_RTF_FIELD(Integer, Outlinelevel, -1)
  VYX_RTF_FIELD(Boolean, Pagebb, false)
  VYX_RTF_FIELD(Boolean, Sbys, false)
  VYX_RTF_FIELD(TVyxRTFParaAlignment, Alignment, TVyxRTFParaAlignment::paUNDEF)
  VYX_RTF_FIELD(Integer, FirstLineIndentation, -1)
  VYX_RTF_FIELD(Integer, LeftLineIndentation, -1)
  VYX_RTF_FIELD(Integer, RightLineIndentation, -1)
  VYX_RTF_FIELD(Integer, BeforeSpacing, -1)
  VYX_RTF_FIELD(Integer, AfterSpacing, -1)
  VYX_RTF_FIELD(Integer, BetweenSpacing, -1)
  VYX_RTF_FIELD(Integer, LineSpacing, -1)
  VYX_RTF_FIELD(Integer, Subdocument, -1)
  VYX_RTF_FIELD(TVyxRTFBiDi, BiDi, TVyxRTFBiDi::bidiUNDEF)
  VYX_RTF_FIELD(Integer, AbsWidth, -1)
  VYX_RTF_FIELD(Integer, AbsHeight, -1)
  VYX_RTF_FIELD(Boolean, phmrg, false)
  VYX_RTF_FIELD(Boolean, phpg, false)
  VYX_RTF_FIELD(Boolean, phcol, false)
  VYX_RTF_FIELD(Integer, posx, -1)
  VYX_RTF_FIELD(Integer, posnegx, -1)
  VYX_RTF_FIELD(Boolean, posxc, false)
  VYX_RTF_FIELD(Boolean, posxi, false)
  VYX_RTF_FIELD(Boolean, posxo, false)
  VYX_RTF_FIELD(Boolean, posxr, false)
  VYX_RTF_FIELD(Boolean, posxl, false)
  VYX_RTF_FIELD(Boolean, pvmrg, false)
  VYX_RTF_FIELD(Boolean, pvpg, false)
  VYX_RTF_FIELD(Boolean, pvpara, false)
  VYX_RTF_FIELD(Integer, posy, -1)
  VYX_RTF_FIELD(Integer, posnegy, -1)
  VYX_RTF_FIELD(Boolean, posyil, false)
  VYX_RTF_FIELD(Boolean, posyt, false)
  VYX_RTF_FIELD(Boolean, posyc, false)
  VYX_RTF_FIELD(Boolean, posyb, false)
  VYX_RTF_FIELD(Boolean, abslock, false)
  VYX_RTF_FIELD(Boolean, nowrap, false)
  VYX_RTF_FIELD(Integer, dxfrtext, -1)
  VYX_RTF_FIELD(Integer, dfrmtxtx, -1)
  VYX_RTF_FIELD(Integer, dfrmtxty, -1)
  VYX_RTF_FIELD(Boolean, overlay, false)
  VYX_RTF_FIELD(Boolean, posyin, false)
  VYX_RTF_FIELD(Boolean, posyout, false)
  VYX_RTF_FIELD(Integer, dropcapli, -1)
  VYX_RTF_FIELD(Integer, dropcapt, -1)
};

// One style, together with the borders and paragraph format it owns. DesignatesParaStyle exists
// both here and in TVyxRTFParaFormat; the two are separate, and setting one leaves the other
// alone.
class TVyxRTFStyleTableRecord : public TCollectionItem {
  VYX_CLASS(TVyxRTFStyleTableRecord, TCollectionItem)
  explicit TVyxRTFStyleTableRecord(TCollection* Collection);
  // Runs when the collection deletes the record through its base class, so the two owned objects
  // go with it.
  ~TVyxRTFStyleTableRecord() override;
  // TVyxRTFStyleTable::Add turns these zeros into -1, so that style number 0 differs from no
  // number. VYX_RTF_FIELD ends with public:, which is why the accessors after the fields need no
  // label.
  VYX_RTF_FIELD(Integer, DesignatesParaStyle, 0)
  VYX_RTF_FIELD(Integer, DesignatesCharStyle, 0)
  VYX_RTF_FIELD(Integer, DesignatesSecStyle, 0)
  VYX_RTF_FIELD(TVyxRTFShiftState, KeyShiftState, TVyxRTFShiftState())
  VYX_RTF_FIELD(Integer, KeyNumber, 0)
  VYX_RTF_FIELD(String, KeyName, String())
  VYX_RTF_FIELD(Boolean, Additive, false)
  VYX_RTF_FIELD(Integer, BaseStyle, 0)
  VYX_RTF_FIELD(Integer, NextStyle, 0)
  VYX_RTF_FIELD(String, StyleName, String())
  TVyxRTFBorderDefs* BorderDefs() const { return FBorderDefs; }
  // There is no setter for this or for BorderDefs: callers change the object in place, and the
  // pointer is good for as long as the record lives.
  TVyxRTFParaFormat* ParaFormat() const { return FParaFormat; }

 private:
  TVyxRTFBorderDefs* FBorderDefs;
  TVyxRTFParaFormat* FParaFormat;
};

// The tables: Add appends a record with the defaults of an entry the file has not described.
template <class R>
class TVyxRTFTable : public TCollection {
 public:
  // Tells TCollection which class of item to create. The casts in Items and in the typed Add
  // methods rely on it, so R must be the class that is really stored.
  TVyxRTFTable() : TCollection(R::StaticClass()) {}
  R* Items(Integer Index) const { return static_cast<R*>(TCollection::GetItem(Index)); }
  R* operator[](Integer Index) const { return Items(Index); }
};

// Names TCollection as its parent in VYX_CLASS, because the template between them is not a
// registered class. The typed Add hides TCollection::Add and returns the record type with its
// unknown values set.
class TVyxRTFFontTable : public TVyxRTFTable<TVyxRTFFontTableRecord> {
  VYX_CLASS(TVyxRTFFontTable, TCollection)
  TVyxRTFFontTableRecord* Add();
};
class TVyxRTFFileTable : public TVyxRTFTable<TVyxRTFFileTableRecord> {
  VYX_CLASS(TVyxRTFFileTable, TCollection)
  TVyxRTFFileTableRecord* Add();
};
class TVyxRTFColorTable : public TVyxRTFTable<TVyxRTFColorTableRecord> {
  VYX_CLASS(TVyxRTFColorTable, TCollection)
  TVyxRTFColorTableRecord* Add();
};
class TVyxRTFStyleTable : public TVyxRTFTable<TVyxRTFStyleTableRecord> {
  VYX_CLASS(TVyxRTFStyleTable, TCollection)
  TVyxRTFStyleTableRecord* Add();
};

// The document's text, declared for readers that fill it; the table reader leaves it empty.
class TVyxRTFCharTextData : public TObject {
  VYX_CLASS(TVyxRTFCharTextData, TObject)
  TVyxRTFCharTextData() = default;
  VYX_RTF_FIELD(TVyxRTFCharTextDataType, DataType, TVyxRTFCharTextDataType::cttPDATA)
};

// A piece of plain text. Text goes straight into FData and takes precedence over the field's own
// default, so without an argument the data is empty, not UNDEF.
class TVyxRTFCharTextPData : public TVyxRTFCharTextData {
  VYX_CLASS(TVyxRTFCharTextPData, TVyxRTFCharTextData)
  explicit TVyxRTFCharTextPData(const String& Text = String()) : FData(Text) {
    SetDataType(TVyxRTFCharTextDataType::cttPDATA);
  }
  VYX_RTF_FIELD(String, Data, String())
};

// An item owning one object, freed with it; the collection's Items give the objects.
template <class D>
class TVyxRTFOwningItem : public TCollectionItem {
 public:
  // The item starts without an object; the owning collection's Add sets one directly afterwards.
  explicit TVyxRTFOwningItem(TCollection* Collection) : TCollectionItem(Collection) {}
  // The destructors are virtual, so deleting through D frees a derived object completely, for
  // example a TVyxRTFTextPara held as TVyxRTFPara.
  ~TVyxRTFOwningItem() override { delete FData; }
  // Null until SetData is called; the item keeps ownership, so the caller must not delete the
  // result.
  D* Data() const { return FData; }
  // Takes ownership of Value. The Add methods call it once, on an item they have just created.
  void SetData(D* Value) { FData = Value; }

 private:
  D* FData = nullptr;
};

class TVyxRTFCharTextDataItem : public TVyxRTFOwningItem<TVyxRTFCharTextData> {
  VYX_CLASS(TVyxRTFCharTextDataItem, TCollectionItem)
  explicit TVyxRTFCharTextDataItem(TCollection* Collection) : TVyxRTFOwningItem(Collection) {}
};

// Hides its items from callers: Add takes a data object and Items gives it back, while the item in
// between handles ownership.
class TVyxRTFCharTextDataItems : public TCollection {
  VYX_CLASS(TVyxRTFCharTextDataItems, TCollection)
  TVyxRTFCharTextDataItems() : TCollection(TVyxRTFCharTextDataItem::StaticClass()) {}
  TVyxRTFCharTextData* Add(TVyxRTFCharTextData* Data);
  // Steps through the item to the object it owns, so the result is a TVyxRTFCharTextData and not a
  // collection item.
  TVyxRTFCharTextData* Items(Integer Index) const {
    return static_cast<TVyxRTFCharTextDataItem*>(TCollection::GetItem(Index))->Data();
  }
};

// A run of text made of data pieces in order; it creates its list at once, so DataItems is not
// null.
class TVyxRTFCharText : public TCollectionItem {
  VYX_CLASS(TVyxRTFCharText, TCollectionItem)
  explicit TVyxRTFCharText(TCollection* Collection)
      : TCollectionItem(Collection), FDataItems(new TVyxRTFCharTextDataItems) {}
  ~TVyxRTFCharText() override { delete FDataItems; }
  TVyxRTFCharTextDataItems* DataItems() const { return FDataItems; }

 private:
  TVyxRTFCharTextDataItems* FDataItems;
};

class TVyxRTFCharTexts : public TCollection {
  VYX_CLASS(TVyxRTFCharTexts, TCollection)
  TVyxRTFCharTexts() : TCollection(TVyxRTFCharText::StaticClass()) {}
  // Unlike TVyxRTFCharTextDataItems::Add, this creates the element itself, and the cast holds
  // because the constructor passed TVyxRTFCharText's class.
  TVyxRTFCharText* Add() { return static_cast<TVyxRTFCharText*>(TCollection::Add()); }
};

// Base for what a paragraph item can hold. It is a plain object, not a collection item, so that
// different kinds can share one TVyxRTFParagraphs list.
class TVyxRTFPara : public TObject {
  VYX_CLASS(TVyxRTFPara, TObject)
  TVyxRTFPara() = default;
  VYX_RTF_FIELD(TVyxRTFParaType, ParaType, TVyxRTFParaType::ptTEXT)
};

class TVyxRTFTextPara : public TVyxRTFPara {
  VYX_CLASS(TVyxRTFTextPara, TVyxRTFPara)
  TVyxRTFTextPara() : FCharTexts(new TVyxRTFCharTexts) { SetParaType(TVyxRTFParaType::ptTEXT); }
  // Frees the runs, and through them their data pieces.
  ~TVyxRTFTextPara() override { delete FCharTexts; }
  TVyxRTFCharTexts* CharTexts() const { return FCharTexts; }

 private:
  TVyxRTFCharTexts* FCharTexts;
};

class TVyxRTFRowPara : public TVyxRTFPara {
  VYX_CLASS(TVyxRTFRowPara, TVyxRTFPara)
  TVyxRTFRowPara() = default;
};

// The collection item around a paragraph; the content is the TVyxRTFPara it owns.
class TVyxRTFParagraph : public TVyxRTFOwningItem<TVyxRTFPara> {
  VYX_CLASS(TVyxRTFParagraph, TCollectionItem)
  explicit TVyxRTFParagraph(TCollection* Collection) : TVyxRTFOwningItem(Collection) {}
};

class TVyxRTFParagraphs : public TCollection {
  VYX_CLASS(TVyxRTFParagraphs, TCollection)
  TVyxRTFParagraphs() : TCollection(TVyxRTFParagraph::StaticClass()) {}
  // Returns the same pointer it was given, so a caller can create a paragraph, add it and go on
  // filling it in one statement.
  TVyxRTFPara* Add(TVyxRTFPara* Para);
  TVyxRTFPara* Items(Integer Index) const {
    return static_cast<TVyxRTFParagraph*>(TCollection::GetItem(Index))->Data();
  }
};

// Owns its paragraph list, so removing a section frees its paragraphs, their runs and the text.
class TVyxRTFSection : public TCollectionItem {
  VYX_CLASS(TVyxRTFSection, TCollectionItem)
  explicit TVyxRTFSection(TCollection* Collection)
      : TCollectionItem(Collection), FParagraphs(new TVyxRTFParagraphs) {}
  ~TVyxRTFSection() override { delete FParagraphs; }
  TVyxRTFParagraphs* Paragraphs() const { return FParagraphs; }

 private:
  TVyxRTFParagraphs* FParagraphs;
};

class TVyxRTFSections : public TCollection {
  VYX_CLASS(TVyxRTFSections, TCollection)
  TVyxRTFSections() : TCollection(TVyxRTFSection::StaticClass()) {}
  TVyxRTFSection* Add() { return static_cast<TVyxRTFSection*>(TCollection::Add()); }
};

// Root of the tree and owner of the five collections; pointers taken from it must not outlive it.
class TVyxRTFDocument : public TObject {
  VYX_CLASS(TVyxRTFDocument, TObject)
  TVyxRTFDocument();
  ~TVyxRTFDocument() override;
  // A copy would share the five collections and delete them a second time.
  TVyxRTFDocument(const TVyxRTFDocument&) = delete;
  TVyxRTFDocument& operator=(const TVyxRTFDocument&) = delete;

  // The header values back to unknown and every collection emptied.
  void Clear();

  // These defaults repeat what Clear sets; keep the two in step, or a reused document would start
  // from other values than a new one.
  VYX_RTF_FIELD(Integer, Version, -1)
  VYX_RTF_FIELD(TVyxRTFCharSet, CharSet, TVyxRTFCharSet::csUNDEF)
  VYX_RTF_FIELD(Integer, AnsiCodePage, -1)
  VYX_RTF_FIELD(Integer, DefaultFontNumber, -1)
  VYX_RTF_FIELD(Integer, BytePerUChar, -1)
  TVyxRTFFontTable* FontTable() const { return FFontTable; }
  TVyxRTFFileTable* FileTable() const { return FFileTable; }
  TVyxRTFColorTable* ColorTable() const { return FColorTable; }
  TVyxRTFStyleTable* StyleTable() const { return FStyleTable; }
  TVyxRTFSections* Sections() const { return FSections; }

 private:
  // Assigned in the constructor and without setters, so the accessors need no null check.
  TVyxRTFFontTable* FFontTable;
  TVyxRTFFileTable* FFileTable;
  TVyxRTFColorTable* FColorTable;
  TVyxRTFStyleTable* FStyleTable;
  TVyxRTFSections* FSections;
};
