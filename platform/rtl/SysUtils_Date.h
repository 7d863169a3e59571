// TDateTime: encoding, decoding, the clock, formatting and parsing.
#pragma once

#include "System.h"
