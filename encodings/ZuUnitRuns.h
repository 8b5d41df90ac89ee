// The run map of an encoding map: runs of characters that take the same
// number of code units.
#pragma once

#include <cstdint>

#include "zuvari/ZuVector.h"

// Replaces runs with the entries count << 4 | units for the n unit counts,
// splitting runs longer than maxRun characters. Answers 0, or
// kZuErrNoMemory with runs empty.
int ZuCompressUnitRuns(const uint8_t* unitsPerChar, int n,
                       ZuVector<int32_t>& runs, int maxRun);
