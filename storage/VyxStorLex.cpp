/*
 * Makes a tag token built without a name keep sorted, duplicate-free attributes.
 */
#include "VyxStorLex.h"

VYX_IMPLEMENT_CLASS(TVyxStorTagToken)

TVyxStorTagToken::TVyxStorTagToken() {
  // Duplicates are ignored only while the list is sorted, so both settings are needed.
  Attributes->SetDuplicates(dupIgnore);
  Attributes->SetSorted(true);
}
