#include "VyxPlainTextWriter.h"

VYX_IMPLEMENT_CLASS(TVyxPlainTextWriter)

// Every run gets a blank in front of its text although readers keep the blank after each word, so
// words come out two blanks apart: stored documents and peers expect exactly this output.
void TVyxPlainTextWriter::WriteText(const String& Text, Boolean, const String&, const String&, const String&, TColor,
                                    TFontStyles, Integer, Integer, TColor, Integer, TColor, Integer) {
  Write(" " + Text);
}

void TVyxPlainTextWriter::WriteLineBreak() { Writeln(); }

void TVyxPlainTextWriter::WriteOpenParagraph() {
  Writeln();
  Indent();
}

void TVyxPlainTextWriter::WriteCloseParagraph() {
  RevIndent();
  Writeln();
}

// The indentation is counted but never written.
void TVyxPlainTextWriter::WriteOpenList(Integer) { Indent(); }
void TVyxPlainTextWriter::WriteCloseList(Integer) { RevIndent(); }
void TVyxPlainTextWriter::WriteOpenTree() { Indent(); }
void TVyxPlainTextWriter::WriteCloseTree() { RevIndent(); }
void TVyxPlainTextWriter::WriterOpenTreeItem() { Indent(); }
void TVyxPlainTextWriter::WriterCloseTreeItem() { RevIndent(); }

void VyxPlainTextWriterInitialization() {
  RegisterWriter(TVyxPlainTextWriter::StaticClass(), {"txt", "text"}, true);
}
