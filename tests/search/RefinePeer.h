// The bison-built parser of the refine language used as an independent peer in the tests.
#pragma once

#include <string>

// True when the peer accepts Expression; Code gets its postfix code as text ("0 w:a 0 w:b 1").
bool RefinePeerParse(const std::string& Expression, std::string& Code);
