// The RTF tape: a flat sequence of cells (group starts and ends, control words with their
// parameter, runs of text, binary data) that the scanner writes and the table analysers read.
#pragma once

#include "Classes.h"

enum TVyxRTFCellType { ctDATA, ctIDATA, ctPDATA, ctSDATA, ctBDATA };

// Cell codes below the control words (5 to 906).
constexpr Integer rtfEOF = 0;        // the scanner's last cell
constexpr Integer rtfClosing = 1;    // the tape's first cell, which stays its last
constexpr Integer rtfGroupStart = 2;
constexpr Integer rtfGroupEnd = 3;
constexpr Integer rtfText = 4;

class TVyxRTFTapeCellDATA : public TObject {
  VYX_CLASS(TVyxRTFTapeCellDATA, TObject)
  TVyxRTFTapeCellDATA() = default;
};

class TVyxRTFTapeCellIDATA : public TVyxRTFTapeCellDATA {
  VYX_CLASS(TVyxRTFTapeCellIDATA, TVyxRTFTapeCellDATA)
  explicit TVyxRTFTapeCellIDATA(Integer Value = 0) : FData(Value) {}
  Integer Data() const { return FData; }

 private:
  Integer FData;
};

class TVyxRTFTapeCellPDATA : public TVyxRTFTapeCellDATA {
  VYX_CLASS(TVyxRTFTapeCellPDATA, TVyxRTFTapeCellDATA)
  explicit TVyxRTFTapeCellPDATA(const String& Value = String()) : FData(Value) {}
  const String& Data() const { return FData; }

 private:
  String FData;
};

class TVyxRTFTapeCellSDATA : public TVyxRTFTapeCellDATA {
  VYX_CLASS(TVyxRTFTapeCellSDATA, TVyxRTFTapeCellDATA)
  explicit TVyxRTFTapeCellSDATA(const String& Value = String()) : FData(Value) {}
  const String& Data() const { return FData; }

 private:
  String FData;
};

class TVyxRTFTapeCellBDATA : public TVyxRTFTapeCellDATA {
  VYX_CLASS(TVyxRTFTapeCellBDATA, TVyxRTFTapeCellDATA)
  // Copies the whole of Stream; the copy is at position 0.
  explicit TVyxRTFTapeCellBDATA(TStream* Stream = nullptr);
  ~TVyxRTFTapeCellBDATA() override;
  TMemoryStream* Data() const { return FData; }

 private:
  TMemoryStream* FData;
};

class TVyxRTFTapeCell : public TCollectionItem {
  VYX_CLASS(TVyxRTFTapeCell, TCollectionItem)
  explicit TVyxRTFTapeCell(TCollection* Collection) : TCollectionItem(Collection) {}
  ~TVyxRTFTapeCell() override;

  TVyxRTFCellType CellType() const { return FCellType; }
  Integer CellCode() const { return FCellCode; }
  TVyxRTFTapeCellDATA* Data() const { return FData; }
  Boolean Ready() const { return FReady; }
  void SetReady() { FReady = true; }

  // The payload's value; 0 or empty when the cell has another type.
  Integer IntData() const;
  String TextData() const;

 private:
  friend class TVyxRTFTape;
  TVyxRTFCellType FCellType = ctDATA;
  Integer FCellCode = 0;
  TVyxRTFTapeCellDATA* FData = nullptr;
  Boolean FReady = false;
};

class TVyxRTFTape : public TCollection {
  VYX_CLASS(TVyxRTFTape, TCollection)
  TVyxRTFTape() : TCollection(TVyxRTFTapeCell::StaticClass()) {}

  // In front of the last cell when there is one, so the first cell ever added stays last.
  TVyxRTFTapeCell* AddCell();
  TVyxRTFTapeCell* AddCell(Integer Code);
  TVyxRTFTapeCell* AddICell(Integer Code, Integer Value);
  TVyxRTFTapeCell* AddPCell(Integer Code, const String& Value);
  TVyxRTFTapeCell* AddSCell(Integer Code, const String& Value);
  TVyxRTFTapeCell* AddBCell(Integer Code, TStream* Value);

  TVyxRTFTapeCell* Items(Integer Index) const {
    return static_cast<TVyxRTFTapeCell*>(TCollection::GetItem(Index));
  }
  TVyxRTFTapeCell* operator[](Integer Index) const { return Items(Index); }

 private:
  TVyxRTFTapeCell* Fill(Integer Code, TVyxRTFCellType Type, TVyxRTFTapeCellDATA* Data);
};
