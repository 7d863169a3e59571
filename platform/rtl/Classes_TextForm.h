// The text form of component streams, as form files hold it, and its conversion to and from the
// binary form ("TPF0"):
//
//   object Panel1: TPanelRoot
//     Caption = 'It'#39's'#13#10'two lines'
//     Font.Style = [fsBold]
//     Lines.Strings = (
//       'first'
//       'second')
//     Items = <
//       item
//         Value = 1
//       end>
//     Data = {
//       00070E15}
//     object Linked: TLink
//       OnFire = FireHandler
//     end
//   end
//
// "inherited" and "inline" open components written with those flags, "[n]" after the class gives
// the child position, "item [n]" an item's order. Floats are written with 18 decimals; Single,
// Currency and TDateTime carry the suffixes s, c (the value times 10 000) and d. Lines end with
// CR LF; strings longer than 64 characters are split with '+'.
#pragma once

#include "Classes_Streams.h"
#include "Classes_ValueType.h"

// Both raise EReadError for a binary stream that is cut short or holds an unknown value type, and
// EParserError "<message> on line <n>" for bad text. Output may hold a partial result on error.
void ObjectBinaryToText(TStream* Input, TStream* Output);
void ObjectTextToBinary(TStream* Input, TStream* Output);

// The same wrapped in the resource header form files use inside a module: $FF, the type word 10
// (RT_RCDATA), the upper-cased class name ended by #0, the flags word $1030 and the data size.
void ObjectResourceToText(TStream* Input, TStream* Output);
void ObjectTextToResource(TStream* Input, TStream* Output);

// What a stream holds at its position (the position is left where it was).
enum TStreamOriginalFormat { sofUnknown, sofBinary, sofText };
TStreamOriginalFormat TestStreamFormat(TStream* Stream);

// Convenience for tests and tools: the conversions on strings of bytes.
String ObjectBinaryToTextString(const String& Binary);
String ObjectTextToBinaryString(const String& Text);
