// Objects that save their published properties with the component stream's own encoding: a bare
// binary property list (BinaryFormat, the default) or the text form of an inline object
// ("inline VyxWebProject: TVyxWebProject ... end").
#pragma once

#include <vector>

#include "Classes.h"

class TVyxSupportReader : public TReader {
  VYX_CLASS(TVyxSupportReader, TReader)
  using TReader::TReader;
  // The property list of Instance (a list begin first when Binary) up to and with its list end.
  // A property that fails to read is skipped and its name handed to OnSkip.
  void ReadObject(TPersistent* Instance, bool Binary);
  TEvent<void(const String& PropName, const String& Message)> OnSkip;
};

class TVyxSupportWriter : public TWriter {
  VYX_CLASS(TVyxSupportWriter, TWriter)
  using TWriter::TWriter;
  void WritePrefix(TFilerFlags Flags, Integer ChildPos) { TWriter::WritePrefix(Flags, ChildPos); }
  // The stored properties of Instance, then its defined ones, then a list end; a list begin
  // first when Binary.
  void WriterObject(TPersistent* Instance, bool Binary);
};

// Sender, the property path that was skipped, the reason.
using TVyxSkipPropertyEvent = TEvent<void(TObject* Sender, const String& PropName, const String& Message)>;

class TVyxSerializable : public TPersistent {
  VYX_CLASS(TVyxSerializable, TPersistent)
  TVyxSerializable() = default;

  Boolean BinaryFormat = true;

  virtual void Loading() {}
  virtual void Loaded() {}
  // Stream errors, a wrong signature and bad text propagate.
  virtual void WriteObject(TStream* Stream);
  // Calls Loading, reads, then Loaded (also when nothing was read). A property that fails to read
  // is skipped: its name goes to SkippedProperties and OnSkipProperty, and reading goes on.
  virtual void ReadObject(TStream* Stream);
  // False when anything raised; a file that cannot be opened calls neither Loading nor Loaded.
  virtual Boolean ReadFromFile(const String& FileName);
  // The file is written whole or left as it was.
  virtual Boolean WriteToFile(const String& FileName);

  // The properties the last ReadObject skipped, in stream order.
  const std::vector<String>& SkippedProperties() const { return FSkippedProperties; }
  TVyxSkipPropertyEvent OnSkipProperty;

 private:
  std::vector<String> FSkippedProperties;
};
