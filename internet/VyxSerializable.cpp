/*
 * Saves and loads an object's properties through the component streaming classes, in binary or
 * text form. Writing goes through a memory stream and then to the target, copied as it is or
 * converted to text; reading converts text back to binary first, so one reader handles both forms.
 * A property that cannot be read is reported and passed over, while errors in the stream structure
 * reach the caller. The file methods turn every exception into False.
 */
#include "VyxSerializable.h"

#include "Classes_TextForm.h"

VYX_IMPLEMENT_CLASS(TVyxSupportReader)
VYX_IMPLEMENT_CLASS(TVyxSupportWriter)
VYX_IMPLEMENT_CLASS(TVyxSerializable)

void TVyxSupportReader::ReadObject(TPersistent* Instance, bool Binary) {
  if (Binary) ReadListBegin();
  String current;
  // The handler refers to local variables of this call, so the previous one must be put back on
  // both the normal and the exception path.
  TReaderError saved = OnError;
  OnError = TReaderError([&](TReader*, const String& Message, bool& Handled) {
    // Marks the error as dealt with, so that reading continues with the next property.
    Handled = true;
    if (OnSkip) OnSkip(current, Message);
  });
  try {
    while (!EndOfList()) {
      // The whole dotted path, for the report; ReadProperty reads it again.
      Int64 start = GetPosition();
      current = ReadStr();
      SetPosition(start);
      ReadProperty(Instance);
    }
  } catch (...) {
    OnError = saved;
    throw;
  }
  OnError = saved;
  ReadListEnd();
}

void TVyxSupportWriter::WriterObject(TPersistent* Instance, bool Binary) {
  if (Binary) WriteListBegin();
  WriteProperties(Instance);
  WriteListEnd();
}

void TVyxSerializable::WriteObject(TStream* Stream) {
  // Stream receives nothing until the whole object has been written without an error.
  TMemoryStream ms;
  {
    TVyxSupportWriter w(&ms, 4096);
    if (!BinaryFormat) {
      w.WriteSignature();
      w.WritePrefix(FilerFlagBit(ffInline), 0);
      String cls = ClassName();
      w.WriteStr(cls);
      // The object name is the class name without its first letter, so TVyxWebProject is named
      // VyxWebProject. The test keeps substr within range for an empty name.
      w.WriteStr(cls.substr(cls.empty() ? 0 : 1));
    }
    w.WriterObject(this, BinaryFormat);
    // The properties' end came with WriterObject; the children's end closes the object.
    if (!BinaryFormat) w.WriteListEnd();
    // The writer buffers up to 4096 bytes; they must be in ms before it is rewound and read.
    w.FlushBuffer();
  }
  ms.SetPosition(0);
  if (BinaryFormat) {
    Stream->CopyFrom(&ms, ms.Size());
  } else {
    ObjectBinaryToText(&ms, Stream);
  }
}

void TVyxSerializable::ReadObject(TStream* Stream) {
  FSkippedProperties.clear();
  Loading();
  TMemoryStream bin;
  TStream* src = Stream;
  if (!BinaryFormat) {
    ObjectTextToBinary(Stream, &bin);
    bin.SetPosition(0);
    src = &bin;
  }
  {
    TVyxSupportReader r(src, 4096);
    r.OnSkip = TEvent<void(const String&, const String&)>([this](const String& Name, const String& Message) {
      FSkippedProperties.push_back(Name);
      if (OnSkipProperty) OnSkipProperty(this, Name, Message);
    });
    if (!BinaryFormat) {
      r.ReadSignature();
      TFilerFlags flags = 0;
      Integer childPos = 0;
      r.ReadPrefix(flags, childPos);
      r.ReadStr();  // class name and object name are not compared with this object
      r.ReadStr();
    }
    r.ReadObject(this, BinaryFormat);
  }
  // Not reached when reading raises, so a descendant's Loading may have no matching Loaded.
  // Properties read before the error keep their new values.
  Loaded();
}

Boolean TVyxSerializable::ReadFromFile(const String& FileName) {
  try {
    TFileStream fs(FileName, fmOpenRead | fmShareDenyWrite);
    ReadObject(&fs);
    return true;
  } catch (...) {
    return false;
  }
}

Boolean TVyxSerializable::WriteToFile(const String& FileName) {
  try {
    // Calls the virtual WriteObject, so a descendant's own format is written to the file in the
    // same way.
    VyxWriteFileAtomically(FileName, [this](TStream* S) { WriteObject(S); });
    return true;
  } catch (...) {
    return false;
  }
}
