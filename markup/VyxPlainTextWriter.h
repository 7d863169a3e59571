// The plain-text writer: every run as a blank and its text, a line end around paragraphs and at line
// breaks; tables, images, rules, links and controls write nothing but their runs.
#pragma once

#include "VyxWriter.h"

// Reduces a document to its text by overriding the writer's output calls. Those with an empty body
// drop their element, while runs, line breaks and paragraphs produce output. Lists, trees and
// paragraphs also move the indentation, one way on opening and back on closing, so their calls
// must come in pairs.
class TVyxPlainTextWriter : public TVyxWriter {
  VYX_CLASS(TVyxPlainTextWriter, TVyxWriter)
  using TVyxWriter::TVyxWriter;
  TVyxPlainTextWriter() = default;

  void WriteDocumentStart() override {}
  void WriteDocumentEnd() override {}
  void WriteOpenTable(Integer, Integer, Integer, Integer, Integer, Integer, TColor) override {}
  void WriteCloseTable() override {}
  void WriteOpenTableRow() override {}
  void WriteCloseTableRow() override {}
  void WriteOpenTableData(Integer, Integer, Integer, Integer, Integer, Integer, TColor) override {}
  void WriteCloseTableData() override {}
  void WriteImage(const String&, Integer, Integer) override {}
  void WriteHLine() override {}
  void WriteLineBreak() override;
  void WriteOpenList(Integer ListType) override;
  void WriteCloseList(Integer ListType) override;
  void WriterListBullet(Integer, Integer) override {}
  void WriteOpenLink(const String&) override {}
  void WriteCloseLink() override {}
  // Only Text is used; the link target, font, colours and effects are ignored, so a linked run
  // looks like any other.
  void WriteText(const String& Text, Boolean Link, const String& HREF, const String& FontFace,
                 const String& FontSize, TColor FontColor, TFontStyles FontStyle, Integer SubscriptStyle,
                 Integer TextStyle, TColor LightColor, Integer LightDepth, TColor ShadowColor,
                 Integer ShadowDepth) override;
  void WriteOpenParagraph() override;
  void WriteCloseParagraph() override;
  void WriteOpenTree() override;
  void WriteCloseTree() override;
  void WriterOpenTreeItem() override;
  void WriterCloseTreeItem() override;
  void WriteEmbdControl(const String&, const String&, Integer, Integer) override {}
};

// Registers the class for "txt" and "text" as the default writer; the package calls it after
// VyxWriterInitialization.
void VyxPlainTextWriterInitialization();
