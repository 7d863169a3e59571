// The writer base with its callback protocol, which every node's Store drives, and the writer registry.
#pragma once

#include "Classes.h"
#include "Graphics.h"

enum TVyxWriterMode { wmWindows, wmUnix };

// Enumerations (alignments, list type, sub- and superscript, text style) cross as their ordinals.
class TVyxWriter : public TObject {
  VYX_CLASS(TVyxWriter, TObject)
  // The writer never closes or frees the stream; with none, every output operation writes nothing.
  explicit TVyxWriter(TStream* Stream) : FStream(Stream) {}
  TVyxWriter() : TVyxWriter(nullptr) {}

  // Slots 2 to 25 raise EAbstractError here; every writer implements them.
  virtual void WriteDocumentStart();
  virtual void WriteDocumentEnd();
  virtual void WriteOpenTable(Integer Width, Integer Align, Integer VAlign, Integer Cellspacing,
                              Integer Cellpadding, Integer Border, TColor BgColor);
  virtual void WriteCloseTable();
  virtual void WriteOpenTableRow();
  virtual void WriteCloseTableRow();
  virtual void WriteOpenTableData(Integer Width, Integer Height, Integer Rowspan, Integer Colspan, Integer Align,
                                  Integer VAlign, TColor BgColor);
  virtual void WriteCloseTableData();
  virtual void WriteImage(const String& Src, Integer Width, Integer Height);
  virtual void WriteHLine();
  virtual void WriteLineBreak();
  virtual void WriteOpenList(Integer ListType);
  virtual void WriteCloseList(Integer ListType);
  virtual void WriterListBullet(Integer ListType, Integer Index);
  virtual void WriteOpenLink(const String& HREF);
  virtual void WriteCloseLink();
  virtual void WriteText(const String& Text, Boolean Link, const String& HREF, const String& FontFace,
                         const String& FontSize, TColor FontColor, TFontStyles FontStyle, Integer SubscriptStyle,
                         Integer TextStyle, TColor LightColor, Integer LightDepth, TColor ShadowColor,
                         Integer ShadowDepth);
  virtual void WriteOpenParagraph();
  virtual void WriteCloseParagraph();
  virtual void WriteOpenTree();
  virtual void WriteCloseTree();
  virtual void WriterOpenTreeItem();
  virtual void WriterCloseTreeItem();
  virtual void WriteEmbdControl(const String& ControlClass, const String& ControlName, Integer Height,
                                Integer Width);
  // A text run of blanks only, and hidden text. Both write raw here; a writer that gathers its
  // output until the document ends overrides them so they arrive in order.
  virtual void WriteBlank();
  virtual void WriteHiddenText(const String& Text);

  void Write(const String& S);
  void Writeln();
  void Writeln(const String& S);
  void Indent() { FIndent += 2; }
  void RevIndent() { FIndent -= 2; }
  String GetIndent() const;
  void WriteIndent() { Write(GetIndent()); }

  TStream* GetStream() const { return FStream; }
  void SetStream(TStream* Value) { FStream = Value; }
  TVyxWriterMode GetMode() const { return FMode; }
  void SetMode(TVyxWriterMode Value) { FMode = Value; }
  Integer GetIndentCount() const { return FIndent; }

 protected:
  TStream* FStream = nullptr;
  Integer FIndent = 0;
  TVyxWriterMode FMode = wmWindows;
};

using TVyxWriterClass = TClass;  // TVyxWriter or a descendant

struct TVyxWriterRec {
  Boolean Default = false;
  TVyxWriterClass WriterClass = nullptr;
};

// The extensions are accepted and not kept. A new default takes the flag from the old one.
void RegisterWriter(TVyxWriterClass WriterClass, std::initializer_list<String> Extentions, Boolean Default);
// Frees and removes the first entry of the class; nothing when there is none.
void UnregisterWriter(TVyxWriterClass WriterClass);
// The TVyxWriterRec entries in registration order; read only.
TList* Writers();
// The first entry marked default, else the first; raises Exception on an empty registry.
TVyxWriterClass DefaultWriterClass();
// Builds a writer of the class on Stream; the caller owns it.
TVyxWriter* CreateWriter(TVyxWriterClass WriterClass, TStream* Stream);

// Package start-up and shut-down.
void VyxWriterInitialization();
void VyxWriterFinalization();
