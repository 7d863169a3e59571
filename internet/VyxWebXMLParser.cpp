/*
 * Holds only the class macro; TVyxXMLParser inherits all its parsing.
 */
#include "VyxWebXMLParser.h"

VYX_IMPLEMENT_CLASS(TVyxXMLParser)
