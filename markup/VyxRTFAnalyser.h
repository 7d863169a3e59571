// The table analysers: each walks the tape once, from its first cell to the end cell, and fills
// its part of the document (the header values or one table).
#pragma once

#include "VyxRTFDocument.h"
#include "VyxRTFTape.h"

// Runs on the parsing thread once the scanner has written the whole tape: deterministic, and no
// thread a table per parse.
class TVyxRTFAnalyser : public TObject {
  VYX_CLASS(TVyxRTFAnalyser, TObject)
  // Finished (when given) is set to false now and to true when Execute ends.
  TVyxRTFAnalyser(TVyxRTFTape* Tape, TVyxRTFDocument* Document, Boolean* Finished);

  // Look for the starting cell, Strip it, again, until the end cell.
  void Execute();
  void MoveNext();
  TVyxRTFDocument* Document() const { return FDocument; }
  TVyxRTFTapeCell* Head() const { return FHeadValue; }
  Integer HeadPosition() const { return FHeadPosition; }
  Boolean Terminated() const { return FTerminated; }

 protected:
  virtual void Look() = 0;
  virtual void Strip() = 0;
  Integer HeadCode() const { return FHeadValue == nullptr ? rtfEOF : FHeadValue->CellCode(); }
  // Look of the four tables: the table word directly after a group start.
  void LookForTable(Integer Code);

  TVyxRTFTape* FTape;
  TVyxRTFDocument* FDocument;
  Integer FHeadPosition = -1;
  TVyxRTFTapeCell* FHeadValue = nullptr;
  Boolean* FFinished;
  Boolean FTerminated = false;
};

class TVyxRTFGDSAnalyser : public TVyxRTFAnalyser {
  VYX_CLASS(TVyxRTFGDSAnalyser, TVyxRTFAnalyser)
  using TVyxRTFAnalyser::TVyxRTFAnalyser;

 protected:
  void Look() override;
  void Strip() override;
};

class TVyxRTFFontTblAnalyser : public TVyxRTFAnalyser {
  VYX_CLASS(TVyxRTFFontTblAnalyser, TVyxRTFAnalyser)
  using TVyxRTFAnalyser::TVyxRTFAnalyser;

 protected:
  void Look() override;
  void Strip() override;
};

class TVyxRTFFileTblAnalyser : public TVyxRTFAnalyser {
  VYX_CLASS(TVyxRTFFileTblAnalyser, TVyxRTFAnalyser)
  using TVyxRTFAnalyser::TVyxRTFAnalyser;

 protected:
  void Look() override;
  void Strip() override;
};

class TVyxRTFColorTblAnalyser : public TVyxRTFAnalyser {
  VYX_CLASS(TVyxRTFColorTblAnalyser, TVyxRTFAnalyser)
  using TVyxRTFAnalyser::TVyxRTFAnalyser;

 protected:
  void Look() override;
  void Strip() override;
};

class TVyxRTFStyleTblAnalyser : public TVyxRTFAnalyser {
  VYX_CLASS(TVyxRTFStyleTblAnalyser, TVyxRTFAnalyser)
  using TVyxRTFAnalyser::TVyxRTFAnalyser;

 protected:
  void Look() override;
  void Strip() override;
};

// Declared for the document's text; does nothing and is not run.
class TVyxRTFSectionAnalyser : public TVyxRTFAnalyser {
  VYX_CLASS(TVyxRTFSectionAnalyser, TVyxRTFAnalyser)
  using TVyxRTFAnalyser::TVyxRTFAnalyser;

 protected:
  void Look() override {}
  void Strip() override {}
};
