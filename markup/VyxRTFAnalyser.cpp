/*
 * Walks a finished tape of RTF cells and copies what it finds into the document. Execute
 * alternates two steps until FTerminated is set: Look moves the head to the next word or table of
 * interest, and Strip reads from there. Both advance through MoveNext, which also detects the end.
 * Header words are taken one cell at a time; a table analyser enters at its table's keyword,
 * counts group depth to find the table's end and adds a record as each entry begins.
 */
#include "VyxRTFAnalyser.h"

#include "VyxRTFLookupTable.h"

VYX_IMPLEMENT_CLASS(TVyxRTFAnalyser)
VYX_IMPLEMENT_CLASS(TVyxRTFGDSAnalyser)
VYX_IMPLEMENT_CLASS(TVyxRTFFontTblAnalyser)
VYX_IMPLEMENT_CLASS(TVyxRTFFileTblAnalyser)
VYX_IMPLEMENT_CLASS(TVyxRTFColorTblAnalyser)
VYX_IMPLEMENT_CLASS(TVyxRTFStyleTblAnalyser)
VYX_IMPLEMENT_CLASS(TVyxRTFSectionAnalyser)

TVyxRTFAnalyser::TVyxRTFAnalyser(TVyxRTFTape* Tape, TVyxRTFDocument* Document, Boolean* Finished)
    : FTape(Tape), FDocument(Document), FFinished(Finished) {
  // The flag belongs to the caller and may be nullptr. It is false from construction on and turns
  // true only when Execute reaches its end.
  if (FFinished != nullptr) *FFinished = false;
}

void TVyxRTFAnalyser::Execute() {
  do {
    Look();
    // Look can reach the end without a match, and Strip reads the head cell, so Strip must not run
    // then. Strip itself can also hit the end, when its group is never closed; the loop condition
    // covers that.
    if (FTerminated) break;
    Strip();
  } while (!FTerminated);
  if (FFinished != nullptr) *FFinished = true;
}

void TVyxRTFAnalyser::MoveNext() {
  ++FHeadPosition;
  // The whole tape is written before any analyser runs, so the closing cell (or running off the
  // tape) means the same as the end cell.
  FHeadValue = FHeadPosition < FTape->Count() ? FTape->Items(FHeadPosition) : nullptr;
  const Integer Code = HeadCode();
  // Past the last cell FHeadValue is nullptr, so callers test FTerminated before they read the
  // cell.
  if (Code == rtfEOF || Code == rtfClosing) FTerminated = true;
}

// Stops on Code only where the cell before it opens a group, as in {\fonttbl; the same word
// elsewhere is passed over. The head moves before the first test, so a call made after Strip
// starts past the brace where Strip stopped and searches for a further table of the same kind.
// Without a match the loop ends with FTerminated set.
void TVyxRTFAnalyser::LookForTable(Integer Code) {
  Integer Before;
  do {
    Before = HeadCode();
    MoveNext();
  } while (!FTerminated && !(HeadCode() == Code && Before == rtfGroupStart && FHeadPosition > 0));
}

// ---- header words

void TVyxRTFGDSAnalyser::Look() {
  // The search isn't confined to the header but runs through the whole tape. A word that turns up
  // again, such as uc, is handed to the document each time, the last one last.
  for (;;) {
    MoveNext();
    if (FTerminated) return;
    switch (HeadCode()) {
      case RTFCode("rtf"): case RTFCode("deff"): case RTFCode("ansi"): case RTFCode("mac"):
      case RTFCode("pc"): case RTFCode("pca"): case RTFCode("ansicpg"): case RTFCode("uc"):
        return;
      default:
        break;
    }
  }
}

void TVyxRTFGDSAnalyser::Strip() {
  // Only words that carry a number use Value, as ansicpg does for its code page; ansi, mac, pc and
  // pca count by their presence alone.
  const Integer Value = FHeadValue->IntData();
  switch (HeadCode()) {
    case RTFCode("rtf"): FDocument->SetVersion(Value); break;
    case RTFCode("deff"): FDocument->SetDefaultFontNumber(Value); break;
    case RTFCode("ansicpg"): FDocument->SetAnsiCodePage(Value); break;
    case RTFCode("uc"): FDocument->SetBytePerUChar(Value); break;
    case RTFCode("ansi"): FDocument->SetCharSet(TVyxRTFCharSet::csANSI); break;
    case RTFCode("mac"): FDocument->SetCharSet(TVyxRTFCharSet::csMAC); break;
    case RTFCode("pc"): FDocument->SetCharSet(TVyxRTFCharSet::csPC); break;
    case RTFCode("pca"): FDocument->SetCharSet(TVyxRTFCharSet::csPCA); break;
    default: break;
  }
}

// ---- font table

void TVyxRTFFontTblAnalyser::Look() { LookForTable(RTFCode("fonttbl")); }

void TVyxRTFFontTblAnalyser::Strip() {
  enum { tName, tPanose, tAlt, tNone, tFile } Target = tName;
  TVyxRTFFontTableRecord* R = nullptr;
  // A name split by a group (Word writes "Times New Roman{\*\falt Times};") is joined, not
  // replaced by its last piece.
  Boolean NameSet = false;
  // The head stands on fonttbl inside a group that is already open, hence 1. In {\fonttbl{\f0
  // Arial;}} the inner braces take the count to 2 and back to 1, and the last brace takes it to 0.
  Integer Depth = 1;
  while (!FTerminated) {
    const Integer Value = FHeadValue->IntData();
    const Integer Code = HeadCode();
    if (Code == rtfGroupStart) {
      ++Depth;
    } else if (Code == rtfGroupEnd) {
      --Depth;
      // Closing any group sends text back to the font name, so what follows a panose, falt or
      // fontfile group isn't stored in that group's field.
      Target = tName;
    } else if (Code == RTFCode("f")) {
      // The f word starts a record, whether or not the entry has a group of its own. Until the
      // first one R is nullptr and other words are skipped.
      R = FDocument->FontTable()->Add();
      R->SetID(Value);
      NameSet = false;
    } else if (R != nullptr) {
      switch (Code) {
        case RTFCode("fnil"): R->SetFontFamily(TVyxRTFFontFamily::ffNIL); break;
        case RTFCode("froman"): R->SetFontFamily(TVyxRTFFontFamily::ffROMAN); break;
        case RTFCode("fswiss"): R->SetFontFamily(TVyxRTFFontFamily::ffSWISS); break;
        case RTFCode("fmodern"): R->SetFontFamily(TVyxRTFFontFamily::ffMODERN); break;
        case RTFCode("fscript"): R->SetFontFamily(TVyxRTFFontFamily::ffSCRIPT); break;
        case RTFCode("fdecor"): R->SetFontFamily(TVyxRTFFontFamily::ffDECOR); break;
        case RTFCode("ftech"): R->SetFontFamily(TVyxRTFFontFamily::ffTECH); break;
        case RTFCode("fbidi"): R->SetFontFamily(TVyxRTFFontFamily::ffBIDI); break;
        case RTFCode("fcharset"): R->SetCharset(Value); break;
        case RTFCode("fprq"): R->SetFontPitch(Value); break;
        case RTFCode("fname"): R->SetNontaggedName(true); break;
        case RTFCode("ftnil"): R->SetEmbFontType(TVyxRTFEmbFontType::ftNIL); break;
        case RTFCode("fttruetype"): R->SetEmbFontType(TVyxRTFEmbFontType::ftTRUETYPE); break;
        case RTFCode("panose"): Target = tPanose; break;
        case RTFCode("falt"): Target = tAlt; break;
        case RTFCode("fontemb"): Target = tNone; break;
        case RTFCode("fontfile"): Target = tFile; break;
        // The same word serves two fields: directly in the entry it is the font's code page, after
        // fontfile that of the embedded file. After panose, falt or fontemb it is ignored.
        case RTFCode("cpg"):
          if (Target == tName) R->SetCodePage(Value);
          else if (Target == tFile) R->SetEmbFontCodePage(Value);
          break;
        case rtfText: {
          const String T = FHeadValue->TextData();
          if (Target == tName) {
            // The first piece replaces the name and later ones are appended, until the next f word
            // clears NameSet.
            R->SetFontName(NameSet ? R->FontName() + T : T);
            NameSet = true;
          }
          else if (Target == tPanose) R->SetPanose(T);
          else if (Target == tAlt) R->SetAltFontName(T);
          else if (Target == tFile) R->SetEmbFontFileName(T);
          break;
        }
        default: break;
      }
    }
    // Tested before the head moves, so the head rests on the table's closing brace and the next
    // Look carries on from there.
    if (Depth == 0) break;
    MoveNext();
  }
}

// ---- file table

void TVyxRTFFileTblAnalyser::Look() { LookForTable(RTFCode("filetbl")); }

// Works like the font table: depth starts at 1 inside the open group, a file word adds a record,
// and the words after it fill that record until the next file word or the closing brace.
void TVyxRTFFileTblAnalyser::Strip() {
  TVyxRTFFileTableRecord* R = nullptr;
  Integer Depth = 1;
  while (!FTerminated) {
    const Integer Value = FHeadValue->IntData();
    const Integer Code = HeadCode();
    // The sources form a set that is read, extended and stored back, so fvaliddos followed by
    // fnetwork leaves both in it. R is dereferenced here, so the lambda may be called only once a
    // file word has been seen.
    auto AddSource = [&](TVyxRTFFileSource S) {
      TVyxRTFFileSources Sources = R->FileSources();
      Sources += S;
      R->SetFileSources(Sources);
    };
    if (Code == rtfGroupStart) {
      ++Depth;
    } else if (Code == rtfGroupEnd) {
      --Depth;
    } else if (Code == RTFCode("file")) {
      R = FDocument->FileTable()->Add();
    } else if (R != nullptr) {
      switch (Code) {
        case RTFCode("fid"): R->SetID(Value); break;
        case RTFCode("frelative"): R->SetRelativePos(Value); break;
        case RTFCode("fosnum"): R->SetOsNum(Value); break;
        case RTFCode("fvalidmac"): AddSource(TVyxRTFFileSource::fsVALIDMAC); break;
        case RTFCode("fvaliddos"): AddSource(TVyxRTFFileSource::fsVALIDDOS); break;
        case RTFCode("fvalidntfs"): AddSource(TVyxRTFFileSource::fsVALIDNTFS); break;
        case RTFCode("fvalidhpfs"): AddSource(TVyxRTFFileSource::fsVALIDHPFS); break;
        case RTFCode("fnetwork"): AddSource(TVyxRTFFileSource::fsNETWORK); break;
        // Each text cell replaces the name; pieces aren't joined as they are for font names.
        case rtfText: R->SetFileName(FHeadValue->TextData()); break;
        default: break;
      }
    }
    if (Depth == 0) break;
    MoveNext();
  }
}

// ---- colour table

void TVyxRTFColorTblAnalyser::Look() { LookForTable(RTFCode("colortbl")); }

void TVyxRTFColorTblAnalyser::Strip() {
  // A record must exist before the first word, since red, green and blue write to R unchecked. In
  // {\colortbl;\red255;} the first ";" leaves record 0 untouched, red goes to record 1, and the
  // second ";" adds record 2, which nothing fills.
  TVyxRTFColorTableRecord* R = FDocument->ColorTable()->Add();
  Integer Depth = 1;
  while (!FTerminated) {
    const Integer Value = FHeadValue->IntData();
    switch (HeadCode()) {
      case rtfGroupStart: ++Depth; break;
      case rtfGroupEnd: --Depth; break;
      // Every ";" ends an entry, so empty entries ("; ;" or ";;") keep the later indexes.
      case rtfText:
        // One text cell can hold several separators, so each character is looked at: ";;" adds two
        // records.
        for (Char C : FHeadValue->TextData())
          if (C == ';') R = FDocument->ColorTable()->Add();
        break;
      case RTFCode("red"): R->SetRed(Value); break;
      case RTFCode("green"): R->SetGreen(Value); break;
      case RTFCode("blue"): R->SetBlue(Value); break;
      default: break;
    }
    if (Depth == 0) break;
    MoveNext();
  }
}

// ---- style sheet

void TVyxRTFStyleTblAnalyser::Look() { LookForTable(RTFCode("stylesheet")); }

void TVyxRTFStyleTblAnalyser::Strip() {
  TVyxRTFStyleTableRecord* R = nullptr;
  Integer Depth = 1;
  // True from a keycode word to the next group end. It decides whether text names the shortcut key
  // or the style.
  Boolean Key = false;
  // Remembers which border was named last. Width, spacing, colour and line kind apply to that
  // side, so in \brdrb\brdrw10 the side has to come first for the width to reach the bottom
  // border.
  enum { bTop, bBottom, bLeft, bRight, bIPB, bBar, bBox } Side = bTop;
  // Looks up the side's border in the current record on every call, so a change of Side or R takes
  // effect at once. R must not be nullptr.
  auto Border = [&]() -> TVyxRTFBorder* {
    TVyxRTFBorderDefs* B = R->BorderDefs();
    switch (Side) {
      case bBottom: return B->Bottom();
      case bLeft: return B->Left();
      case bRight: return B->Right();
      case bIPB: return B->IPB();
      case bBar: return B->Bar();
      case bBox: return B->Box();
      default: return B->Top();
    }
  };
  while (!FTerminated) {
    const Integer Value = FHeadValue->IntData();
    const Integer Code = HeadCode();
    if (Code == rtfGroupStart) {
      // Only a group opened directly in the style sheet is a new style. In
      // {\stylesheet{\s1{\*\keycode\fn2}Name;}} the group of s1 opens at depth 1 and adds a
      // record; the keycode group opens at depth 2 and keeps filling the same one.
      if (Depth == 1) R = FDocument->StyleTable()->Add();
      ++Depth;
    } else if (Code == rtfGroupEnd) {
      --Depth;
      // Ends the key description, so the text after a keycode group is the style's name again.
      Key = false;
    } else if (R != nullptr) {
      TVyxRTFParaFormat* P = R->ParaFormat();
      // Handles a whole run of line kinds by arithmetic: brdrs becomes kind 1, the code after it
      // kind 2, and so on. The codes from brdrs to brdrengrave must therefore stay consecutive and
      // in the order of TVyxRTFBRDRK. Kinds add up in the border's set instead of replacing each
      // other.
      if (Code >= RTFCode("brdrs") && Code <= RTFCode("brdrengrave")) {
        TVyxRTFBRDRKS Kinds = Border()->DrawKind();
        Kinds += static_cast<TVyxRTFBRDRK>(Code - RTFCode("brdrs") + 1);
        Border()->SetDrawKind(Kinds);
      }
      // Collects modifiers in a set, so \shift\ctrl leaves both.
      auto AddShift = [&](TVyxRTFShiftStateItem S) {
        TVyxRTFShiftState St = R->KeyShiftState();
        St += S;
        R->SetKeyShiftState(St);
      };
      switch (Code) {
        case RTFCode("s"): R->SetDesignatesParaStyle(Value); break;
        case RTFCode("cs"): R->SetDesignatesCharStyle(Value); break;
        case RTFCode("ds"): R->SetDesignatesSecStyle(Value); break;
        case RTFCode("sbasedon"): R->SetBaseStyle(Value); break;
        case RTFCode("snext"): R->SetNextStyle(Value); break;
        case RTFCode("additive"): R->SetAdditive(true); break;
        case RTFCode("keycode"): Key = true; break;
        case RTFCode("shift"): AddShift(TVyxRTFShiftStateItem::ssShift); break;
        case RTFCode("ctrl"): AddShift(TVyxRTFShiftStateItem::ssCtrl); break;
        case RTFCode("alt"): AddShift(TVyxRTFShiftStateItem::ssAlt); break;
        case RTFCode("fn"): R->SetKeyNumber(Value); break;
        // From here on, most words go straight to the paragraph format. Those with a number pass
        // Value on; plain switches store true, so their number, if there is one, is ignored.
        case RTFCode("ql"): P->SetAlignment(TVyxRTFParaAlignment::paLeft); break;
        case RTFCode("qr"): P->SetAlignment(TVyxRTFParaAlignment::paRight); break;
        case RTFCode("qc"): P->SetAlignment(TVyxRTFParaAlignment::paCenter); break;
        case RTFCode("qj"): P->SetAlignment(TVyxRTFParaAlignment::paJustify); break;
        case RTFCode("fi"): P->SetFirstLineIndentation(Value); break;
        case RTFCode("li"): P->SetLeftLineIndentation(Value); break;
        case RTFCode("ri"): P->SetRightLineIndentation(Value); break;
        case RTFCode("sb"): P->SetBeforeSpacing(Value); break;
        case RTFCode("sa"): P->SetAfterSpacing(Value); break;
        case RTFCode("sl"): P->SetBetweenSpacing(Value); break;
        case RTFCode("slmult"): P->SetLineSpacing(Value); break;
        case RTFCode("pard"): P->SetParDef(true); break;
        case RTFCode("intbl"): P->SetIntbl(true); break;
        case RTFCode("keep"): P->SetKeep(true); break;
        case RTFCode("nowidctlpar"): P->SetNowidctl(true); break;
        case RTFCode("widctlpar"): P->SetWidctl(true); break;
        case RTFCode("keepn"): P->SetKeepn(true); break;
        case RTFCode("noline"): P->SetNoline(true); break;
        case RTFCode("pagebb"): P->SetPagebb(true); break;
        case RTFCode("sbys"): P->SetSbys(true); break;
        case RTFCode("subdocument"): P->SetSubdocument(Value); break;
        case RTFCode("hyphpar"): P->SetHyphpar(Value); break;
        case RTFCode("level"): P->SetLevel(Value); break;
        case RTFCode("outlinelevel"): P->SetOutlinelevel(Value); break;
        case RTFCode("rtlpar"): P->SetBiDi(TVyxRTFBiDi::bidiRTL); break;
        case RTFCode("ltrpar"): P->SetBiDi(TVyxRTFBiDi::bidiLTR); break;
        // These words only select the side and store nothing themselves.
        case RTFCode("brdrt"): Side = bTop; break;
        case RTFCode("brdrb"): Side = bBottom; break;
        case RTFCode("brdrl"): Side = bLeft; break;
        case RTFCode("brdrr"): Side = bRight; break;
        case RTFCode("brdrbtw"): Side = bIPB; break;
        case RTFCode("brdrbar"): Side = bBar; break;
        case RTFCode("box"): Side = bBox; break;
        case RTFCode("brdrw"): Border()->SetWidth(Value); break;
        case RTFCode("brsp"): Border()->SetSpacing(Value); break;
        case RTFCode("brdrcf"): Border()->SetColor(Value); break;
        case RTFCode("absw"): P->SetAbsWidth(Value); break;
        case RTFCode("absh"): P->SetAbsHeight(Value); break;
        case RTFCode("dxfrtext"): P->Setdxfrtext(Value); break;
        case RTFCode("dfrmtxtx"): P->Setdfrmtxtx(Value); break;
        case RTFCode("dfrmtxty"): P->Setdfrmtxty(Value); break;
        case RTFCode("dropcapli"): P->Setdropcapli(Value); break;
        case RTFCode("dropcapt"): P->Setdropcapt(Value); break;
        case RTFCode("posx"): P->Setposx(Value); break;
        case RTFCode("posnegx"): P->Setposnegx(Value); break;
        case RTFCode("posy"): P->Setposy(Value); break;
        case RTFCode("posnegy"): P->Setposnegy(Value); break;
        case RTFCode("nowrap"): P->Setnowrap(true); break;
        case RTFCode("phmrg"): P->Setphmrg(true); break;
        case RTFCode("phpg"): P->Setphpg(true); break;
        case RTFCode("phcol"): P->Setphcol(true); break;
        case RTFCode("posxc"): P->Setposxc(true); break;
        case RTFCode("posxi"): P->Setposxi(true); break;
        case RTFCode("posxo"): P->Setposxo(true); break;
        case RTFCode("posxl"): P->Setposxl(true); break;
        case RTFCode("posxr"): P->Setposxr(true); break;
        case RTFCode("pvmrg"): P->Setpvmrg(true); break;
        case RTFCode("pvpg"): P->Setpvpg(true); break;
        case RTFCode("pvpara"): P->Setpvpara(true); break;
        case RTFCode("posyt"): P->Setposyt(true); break;
        case RTFCode("posyil"): P->Setposyil(true); break;
        case RTFCode("posyb"): P->Setposyb(true); break;
        case RTFCode("posyc"): P->Setposyc(true); break;
        case RTFCode("abslock"): P->Setabslock(true); break;
        case RTFCode("overlay"): P->Setoverlay(true); break;
        case RTFCode("posyin"): P->Setposyin(true); break;
        case RTFCode("posyout"): P->Setposyout(true); break;
        case rtfText:
          // Each text cell overwrites the name it belongs to, so the last piece stands.
          if (Key) R->SetKeyName(FHeadValue->TextData());
          else R->SetStyleName(FHeadValue->TextData());
          break;
        default: break;
      }
    }
    // Depth reaches 0 at the brace that closes the style sheet; leaving here keeps words of the
    // document body out of the last style.
    if (Depth == 0) break;
    MoveNext();
  }
}
