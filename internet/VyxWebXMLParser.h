// The lite XML parser under its other name.
#pragma once

#include "VyxWebXMLParserLite.h"

class TVyxXMLParser : public TVyxXMLParserLite {
  VYX_CLASS(TVyxXMLParser, TVyxXMLParserLite)
  TVyxXMLParser() = default;
};
