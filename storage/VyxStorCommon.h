// Helpers the vaults share: string helpers, the storage Base64 variant, folder creation, the
// one-object filers and the LZRW1-KH block compressor with its chunked stream.
#pragma once

#include "Classes.h"

using TBufferSize = Word;   // 0..32767: one block of source data
using TBufferIndex = Word;  // 0..32781: index into a block buffer

constexpr Integer VyxLZRWMaxSource = 32767;   // source bytes of one block
constexpr Integer VyxLZRWBufferSize = 32782;  // a block buffer, compressed or not
constexpr Integer VyxLZRWMaxBlock = VyxLZRWMaxSource + 1;

// A 16-bit value stored high byte first by the compressor.
class TSafeWord : public TObject {
  VYX_CLASS(TSafeWord, TObject)
  TSafeWord() = default;
  explicit TSafeWord(Word AValue) : Value(AValue) {}
  Byte GetLo() const { return Byte(Value & 0xFF); }
  Byte GetHi() const { return Byte(Value >> 8); }
  Word Value = 0;
};

Integer ReplaceChar(String& S, Char OldChar, Char NewChar);
String DelChar(const String& S, Char C);
// 1-based position of the N-th word (runs of characters not in WordDelims), 0 when there is none.
Integer WordPosition(Integer N, const String& S, const TSysCharSet& WordDelims);
String ExtractWord(Integer N, const String& S, const TSysCharSet& WordDelims);
// Creates every folder along Path, shortest first; failures are passed over silently.
void CreateDirs(String Path);

// Standard Base64, except that the input is padded with NULs to at least 3 bytes ("" gives "A===").
String Base64Encode(const String& S);
// Raises Exception "Base64ToStr: illegal input length!" unless the length is above 3 and a multiple
// of 4; a character outside the alphabet counts as 61.
String Base64Decode(const String& S);
// The strict form for stored values: false for a bad length or a character outside the alphabet.
bool VyxStorTryBase64Decode(const String& S, String& Result);

// Hexadecimal text, two capital digits a byte, and back (false for anything else).
String VyxStorBinToHex(const void* Buffer, size_t Size);
bool VyxStorHexToBin(const String& Hex, String& Result);

class TVyxOSWriter : public TWriter {
  VYX_CLASS(TVyxOSWriter, TWriter)
  using TWriter::TWriter;
  // The name, then each published property in its own list (empty when the writer skips it).
  void VyxWriteComponent(TComponent* Component);
  void VyxWriteObject(TPersistent* Instance, const String& Name);

 private:
  void WritePropertyLists(TPersistent* Instance);
};

class TVyxOSReader : public TReader {
  VYX_CLASS(TVyxOSReader, TReader)
  using TReader::TReader;
  // A name (the root or one of its components), then a null value or one list of properties.
  // Raises EReadError "Can't find component %s", and EReadError when no root is set.
  void VyxReadProperty();
  void VyxReadObject(TPersistent* Instance);

 private:
  void ReadPropertyList(TPersistent* Instance);
};

// One block: at most 32767 source bytes into Dest (32782 bytes); returns the block's length.
Word VyxLZRWCompress(const Byte* Source, Byte* Dest, Word SourceSize);
// Expands one block into Dest (32782 bytes) and returns the bytes produced. A damaged block
// raises EReadError; nothing is read or written outside the two buffers.
Word VyxLZRWDecompress(const Byte* Source, Byte* Dest, Word SourceSize);
// The chunked stream of the next Count bytes of Source, written at Dest's position.
void VyxStorSaveCompressedStream(TStream* Source, TStream* Dest, Integer Count);
// Appends the bytes of the chunked stream at Source's position to Dest; a stream shorter than the
// 4-byte total gives nothing; a damaged one raises EReadError.
void VyxStorLoadCompressedStream(TStream* Source, TStream* Dest);
