/*
 * Holds only the class macro; the lexer's override is inline in its header.
 */
#include "VyxStorHTMLLex.h"

VYX_IMPLEMENT_CLASS(TVyxStorHTMLLex)
