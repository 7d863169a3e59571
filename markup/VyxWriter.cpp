/*
 * Serves as the output base for markup writers and keeps a process-wide list of writer classes.
 * The formatting callbacks raise until a descendant overrides them, while all text output passes
 * through Write to the stream. The registry list appears on first registration or query and owns
 * its heap records until they are unregistered or the package shuts down. DefaultWriterClass picks
 * a class from that list, and CreateWriter turns a class into an instance and attaches the stream.
 */
#include "VyxWriter.h"

VYX_IMPLEMENT_CLASS(TVyxWriter)

namespace {

// The callbacks have bodies instead of being pure virtual, so a descendant that misses one still
// compiles and fails when that callback is first called.
[[noreturn]] void RaiseAbstract() { throw EAbstractError("Abstract Error"); }

// Null before first use and again after shut-down. The list holds untyped pointers, so the records
// need a cast and an explicit delete.
TList* WriterList = nullptr;

}  // namespace

void TVyxWriter::WriteDocumentStart() { RaiseAbstract(); }
void TVyxWriter::WriteDocumentEnd() { RaiseAbstract(); }
void TVyxWriter::WriteOpenTable(Integer, Integer, Integer, Integer, Integer, Integer, TColor) { RaiseAbstract(); }
void TVyxWriter::WriteCloseTable() { RaiseAbstract(); }
void TVyxWriter::WriteOpenTableRow() { RaiseAbstract(); }
void TVyxWriter::WriteCloseTableRow() { RaiseAbstract(); }
void TVyxWriter::WriteOpenTableData(Integer, Integer, Integer, Integer, Integer, Integer, TColor) { RaiseAbstract(); }
void TVyxWriter::WriteCloseTableData() { RaiseAbstract(); }
void TVyxWriter::WriteImage(const String&, Integer, Integer) { RaiseAbstract(); }
void TVyxWriter::WriteHLine() { RaiseAbstract(); }
void TVyxWriter::WriteLineBreak() { RaiseAbstract(); }
void TVyxWriter::WriteOpenList(Integer) { RaiseAbstract(); }
void TVyxWriter::WriteCloseList(Integer) { RaiseAbstract(); }
void TVyxWriter::WriterListBullet(Integer, Integer) { RaiseAbstract(); }
void TVyxWriter::WriteOpenLink(const String&) { RaiseAbstract(); }
void TVyxWriter::WriteCloseLink() { RaiseAbstract(); }
void TVyxWriter::WriteText(const String&, Boolean, const String&, const String&, const String&, TColor, TFontStyles,
                           Integer, Integer, TColor, Integer, TColor, Integer) {
  RaiseAbstract();
}
void TVyxWriter::WriteOpenParagraph() { RaiseAbstract(); }
void TVyxWriter::WriteCloseParagraph() { RaiseAbstract(); }
void TVyxWriter::WriteOpenTree() { RaiseAbstract(); }
void TVyxWriter::WriteCloseTree() { RaiseAbstract(); }
void TVyxWriter::WriterOpenTreeItem() { RaiseAbstract(); }
void TVyxWriter::WriterCloseTreeItem() { RaiseAbstract(); }
void TVyxWriter::WriteEmbdControl(const String&, const String&, Integer, Integer) { RaiseAbstract(); }

void TVyxWriter::WriteBlank() { Write(" "); }
void TVyxWriter::WriteHiddenText(const String& Text) { Write(Text); }

void TVyxWriter::Write(const String& S) {
  if (FStream && !S.empty()) FStream->WriteBuffer(S.data(), Int64(S.size()));
}

// The mode is read on each call, so changing it midway affects later line ends only.
void TVyxWriter::Writeln() { Write(FMode == wmUnix ? String("\n") : String("\r\n")); }

void TVyxWriter::Writeln(const String& S) {
  Write(S);
  Writeln();
}

// RevIndent can take the count below zero; without the test, -2 cast to size_t would ask for an
// enormous string.
String TVyxWriter::GetIndent() const { return FIndent > 0 ? String(size_t(FIndent), ' ') : String(); }

// ---- Registry ----

void RegisterWriter(TVyxWriterClass WriterClass, std::initializer_list<String>, Boolean Default) {
  if (!WriterList) VyxWriterInitialization();
  // The old default loses its flag before the new record is added. That keeps at most one default,
  // which is why the search can stop at the first hit.
  if (Default)
    for (Pointer P : *WriterList) {
      auto* R = static_cast<TVyxWriterRec*>(P);
      if (R->Default) {
        R->Default = false;
        break;
      }
    }
  // Duplicates are not checked: a class registered twice has two records and needs two
  // UnregisterWriter calls.
  WriterList->Add(new TVyxWriterRec{Default, WriterClass});
}

void UnregisterWriter(TVyxWriterClass WriterClass) {
  if (!WriterList) return;
  for (Integer I = 0; I < WriterList->Count(); ++I) {
    auto* R = static_cast<TVyxWriterRec*>(WriterList->Get(I));
    if (R->WriterClass == WriterClass) {
      // Removing the default entry promotes no other, so DefaultWriterClass then falls back to the
      // first record.
      WriterList->Delete(I);
      delete R;
      return;
    }
  }
}

TList* Writers() {
  if (!WriterList) VyxWriterInitialization();
  return WriterList;
}

TVyxWriterClass DefaultWriterClass() {
  TList* L = Writers();
  if (L->Count() == 0) throw Exception("Don't have any registered writer...");
  for (Pointer P : *L)
    if (static_cast<TVyxWriterRec*>(P)->Default) return static_cast<TVyxWriterRec*>(P)->WriterClass;
  return static_cast<TVyxWriterRec*>(L->Get(0))->WriterClass;
}

TVyxWriter* CreateWriter(TVyxWriterClass WriterClass, TStream* Stream) {
  // This check must precede the static_cast below; a null class raises the same error as an
  // unrelated one.
  if (!WriterClass || !WriterClass->InheritsFrom(TVyxWriter::StaticClass()))
    throw EInvalidCast("Invalid class typecast");
  auto* W = static_cast<TVyxWriter*>(WriterClass->Create());
  W->SetStream(Stream);
  return W;
}

void VyxWriterInitialization() {
  if (!WriterList) WriterList = new TList;
}

void VyxWriterFinalization() {
  // Each pass unregisters the class of record 0, whose first match is record 0 itself, so the list
  // shrinks by one per pass even with duplicates.
  if (!WriterList) return;
  while (WriterList->Count() > 0) UnregisterWriter(static_cast<TVyxWriterRec*>(WriterList->Get(0))->WriterClass);
  FreeAndNil(WriterList);
}
