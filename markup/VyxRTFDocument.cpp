/*
 * Builds and tears down the object tree that holds a parsed RTF file, and gives new table records
 * their starting values. The document creates its tables and its section list once and later
 * empties them in place, so they live as long as it does. A typed Add appends a record with its
 * fields marked as not given, ready for the caller to overwrite with what the file supplies.
 */
#include "VyxRTFDocument.h"

// Pairs with VYX_CLASS in the header; the templates TVyxRTFTable and TVyxRTFOwningItem have no
// VYX_CLASS and so do not appear here.
VYX_IMPLEMENT_CLASS(TVyxRTFFontTableRecord)
VYX_IMPLEMENT_CLASS(TVyxRTFFileTableRecord)
VYX_IMPLEMENT_CLASS(TVyxRTFColorTableRecord)
VYX_IMPLEMENT_CLASS(TVyxRTFBorder)
VYX_IMPLEMENT_CLASS(TVyxRTFBorderDefs)
VYX_IMPLEMENT_CLASS(TVyxRTFParaFormat)
VYX_IMPLEMENT_CLASS(TVyxRTFStyleTableRecord)
VYX_IMPLEMENT_CLASS(TVyxRTFFontTable)
VYX_IMPLEMENT_CLASS(TVyxRTFFileTable)
VYX_IMPLEMENT_CLASS(TVyxRTFColorTable)
VYX_IMPLEMENT_CLASS(TVyxRTFStyleTable)
VYX_IMPLEMENT_CLASS(TVyxRTFCharTextData)
VYX_IMPLEMENT_CLASS(TVyxRTFCharTextPData)
VYX_IMPLEMENT_CLASS(TVyxRTFCharTextDataItem)
VYX_IMPLEMENT_CLASS(TVyxRTFCharTextDataItems)
VYX_IMPLEMENT_CLASS(TVyxRTFCharText)
VYX_IMPLEMENT_CLASS(TVyxRTFCharTexts)
VYX_IMPLEMENT_CLASS(TVyxRTFPara)
VYX_IMPLEMENT_CLASS(TVyxRTFTextPara)
VYX_IMPLEMENT_CLASS(TVyxRTFRowPara)
VYX_IMPLEMENT_CLASS(TVyxRTFParagraph)
VYX_IMPLEMENT_CLASS(TVyxRTFParagraphs)
VYX_IMPLEMENT_CLASS(TVyxRTFSection)
VYX_IMPLEMENT_CLASS(TVyxRTFSections)
VYX_IMPLEMENT_CLASS(TVyxRTFDocument)

TVyxRTFBorderDefs::TVyxRTFBorderDefs()
    : FTop(new TVyxRTFBorder), FBottom(new TVyxRTFBorder), FLeft(new TVyxRTFBorder),
      FRight(new TVyxRTFBorder), FBar(new TVyxRTFBorder), FBox(new TVyxRTFBorder), FIPB(new TVyxRTFBorder) {}

// Frees the borders held now, which may be ones a setter put in; a side set to null is harmless,
// as delete ignores null.
TVyxRTFBorderDefs::~TVyxRTFBorderDefs() {
  delete FTop;
  delete FBottom;
  delete FLeft;
  delete FRight;
  delete FBar;
  delete FBox;
  delete FIPB;
}

TVyxRTFStyleTableRecord::TVyxRTFStyleTableRecord(TCollection* Collection)
    : TCollectionItem(Collection), FBorderDefs(new TVyxRTFBorderDefs), FParaFormat(new TVyxRTFParaFormat) {}

TVyxRTFStyleTableRecord::~TVyxRTFStyleTableRecord() {
  delete FBorderDefs;
  delete FParaFormat;
}

// TCollection::Add makes the record with its field defaults of 0 and empty text, so they are
// replaced here: font 0 and charset 0 are real values in RTF, and only -1 can mean not given.
TVyxRTFFontTableRecord* TVyxRTFFontTable::Add() {
  auto* R = static_cast<TVyxRTFFontTableRecord*>(TCollection::Add());
  R->SetID(-1);
  R->SetFontFamily(TVyxRTFFontFamily::ffUNDEF);
  R->SetCharset(-1);
  R->SetFontPitch(-1);
  R->SetNontaggedName(false);
  R->SetCodePage(-1);
  R->SetFontName(VyxRTFUndef);
  R->SetAltFontName(VyxRTFUndef);
  R->SetEmbFontType(TVyxRTFEmbFontType::ftUNDEF);
  R->SetEmbFontCodePage(-1);
  R->SetEmbFontFileName(VyxRTFUndef);
  R->SetPanose(VyxRTFUndef);
  return R;
}

TVyxRTFFileTableRecord* TVyxRTFFileTable::Add() {
  auto* R = static_cast<TVyxRTFFileTableRecord*>(TCollection::Add());
  R->SetID(-1);
  R->SetRelativePos(-1);
  R->SetOsNum(-1);
  // For a set, not given is the empty set, not a set holding fsUNDEF.
  R->SetFileSources(TVyxRTFFileSources());
  R->SetFileName(VyxRTFUndef);
  return R;
}

// Black is 0, 0, 0, so -1 in the three parts keeps an entry without colour words distinct from it.
TVyxRTFColorTableRecord* TVyxRTFColorTable::Add() {
  auto* R = static_cast<TVyxRTFColorTableRecord*>(TCollection::Add());
  R->SetRed(-1);
  R->SetGreen(-1);
  R->SetBlue(-1);
  return R;
}

TVyxRTFStyleTableRecord* TVyxRTFStyleTable::Add() {
  auto* R = static_cast<TVyxRTFStyleTableRecord*>(TCollection::Add());
  R->SetDesignatesParaStyle(-1);
  R->SetDesignatesCharStyle(-1);
  R->SetDesignatesSecStyle(-1);
  R->SetKeyShiftState(TVyxRTFShiftState());
  R->SetKeyNumber(-1);
  R->SetKeyName(VyxRTFUndef);
  R->SetAdditive(false);
  R->SetBaseStyle(-1);
  R->SetNextStyle(-1);
  R->SetStyleName(VyxRTFUndef);
  return R;
}

// The new item owns Data and deletes it, so pass an object made with new that has no other owner.
TVyxRTFCharTextData* TVyxRTFCharTextDataItems::Add(TVyxRTFCharTextData* Data) {
  auto* Item = static_cast<TVyxRTFCharTextDataItem*>(TCollection::Add());
  Item->SetData(Data);
  return Data;
}

TVyxRTFPara* TVyxRTFParagraphs::Add(TVyxRTFPara* Para) {
  auto* Item = static_cast<TVyxRTFParagraph*>(TCollection::Add());
  Item->SetData(Para);
  return Para;
}

TVyxRTFDocument::TVyxRTFDocument()
    : FFontTable(new TVyxRTFFontTable), FFileTable(new TVyxRTFFileTable), FColorTable(new TVyxRTFColorTable),
      FStyleTable(new TVyxRTFStyleTable), FSections(new TVyxRTFSections) {
  // Clear uses the five collections, so it can run only after the initialisers have created them.
  Clear();
}

TVyxRTFDocument::~TVyxRTFDocument() {
  delete FSections;
  delete FStyleTable;
  delete FColorTable;
  delete FFileTable;
  delete FFontTable;
}

// The collections themselves stay, so a pointer from FontTable() remains good, but pointers to
// their records do not.
void TVyxRTFDocument::Clear() {
  SetVersion(-1);
  SetAnsiCodePage(-1);
  SetDefaultFontNumber(-1);
  SetBytePerUChar(-1);
  SetCharSet(TVyxRTFCharSet::csUNDEF);
  FFontTable->Clear();
  FFileTable->Clear();
  FColorTable->Clear();
  FStyleTable->Clear();
  FSections->Clear();
}
