#pragma once
// The largest single allocation through operator new since the last reset, so that tests can
// show that hostile sizes claim no memory before the data behind them is checked. The test
// program replaces the global operator new for this (AllocationProbe.cpp).

#include <cstddef>

void ResetLargestAllocation();
std::size_t LargestAllocation();
