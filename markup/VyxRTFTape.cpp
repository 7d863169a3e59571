/*
 * Stores scanned input as a collection of cells, each with a code, a payload type and an optional
 * payload object. The typed add methods build the payload and hand it to one shared routine, which
 * inserts the cell, fills it in and marks it ready. From then on the cell owns the payload and
 * deletes it with itself.
 */
#include "VyxRTFTape.h"

VYX_IMPLEMENT_CLASS(TVyxRTFTapeCellDATA)
VYX_IMPLEMENT_CLASS(TVyxRTFTapeCellIDATA)
VYX_IMPLEMENT_CLASS(TVyxRTFTapeCellPDATA)
VYX_IMPLEMENT_CLASS(TVyxRTFTapeCellSDATA)
VYX_IMPLEMENT_CLASS(TVyxRTFTapeCellBDATA)
VYX_IMPLEMENT_CLASS(TVyxRTFTapeCell)
VYX_IMPLEMENT_CLASS(TVyxRTFTape)

TVyxRTFTapeCellBDATA::TVyxRTFTapeCellBDATA(TStream* Stream) : FData(new TMemoryStream) {
  // A count of 0 makes CopyFrom copy the source from its start, so a stream just written to needs
  // no rewinding.
  if (Stream != nullptr && Stream->Size() > 0) FData->CopyFrom(Stream, 0);
  FData->SetPosition(0);
}

TVyxRTFTapeCellBDATA::~TVyxRTFTapeCellBDATA() { delete FData; }

TVyxRTFTapeCell::~TVyxRTFTapeCell() { delete FData; }

Integer TVyxRTFTapeCell::IntData() const {
  // The cast is unchecked, so the type has to be tested first.
  if (FCellType != ctIDATA || FData == nullptr) return 0;
  return static_cast<TVyxRTFTapeCellIDATA*>(FData)->Data();
}

String TVyxRTFTapeCell::TextData() const {
  if (FData == nullptr) return String();
  if (FCellType == ctPDATA) return static_cast<TVyxRTFTapeCellPDATA*>(FData)->Data();
  if (FCellType == ctSDATA) return static_cast<TVyxRTFTapeCellSDATA*>(FData)->Data();
  return String();
}

TVyxRTFTapeCell* TVyxRTFTape::AddCell() {
  if (Count() == 0) return static_cast<TVyxRTFTapeCell*>(TCollection::Add());
  // After the closing cell, adding A and B inserts at 0 and then 1: A, B, closing.
  return static_cast<TVyxRTFTapeCell*>(TCollection::Insert(Count() - 1));
}

TVyxRTFTapeCell* TVyxRTFTape::Fill(Integer Code, TVyxRTFCellType Type, TVyxRTFTapeCellDATA* Data) {
  TVyxRTFTapeCell* Cell;
  try {
    Cell = AddCell();
  } catch (...) {
    // No cell owns the payload yet, so a failed insertion must free it here.
    delete Data;
    throw;
  }
  Cell->FCellCode = Code;
  Cell->FCellType = Type;
  Cell->FData = Data;
  Cell->SetReady();
  return Cell;
}

TVyxRTFTapeCell* TVyxRTFTape::AddCell(Integer Code) { return Fill(Code, ctDATA, nullptr); }

TVyxRTFTapeCell* TVyxRTFTape::AddICell(Integer Code, Integer Value) {
  return Fill(Code, ctIDATA, new TVyxRTFTapeCellIDATA(Value));
}

TVyxRTFTapeCell* TVyxRTFTape::AddPCell(Integer Code, const String& Value) {
  return Fill(Code, ctPDATA, new TVyxRTFTapeCellPDATA(Value));
}

TVyxRTFTapeCell* TVyxRTFTape::AddSCell(Integer Code, const String& Value) {
  return Fill(Code, ctSDATA, new TVyxRTFTapeCellSDATA(Value));
}

TVyxRTFTapeCell* TVyxRTFTape::AddBCell(Integer Code, TStream* Value) {
  return Fill(Code, ctBDATA, new TVyxRTFTapeCellBDATA(Value));
}
