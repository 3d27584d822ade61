// Every heap allocation of the benchmark program counted, and the most bytes
// held at once since a mark: the program's operator new and delete are
// replaced in heap_counter.cpp.
#pragma once

#include <cstddef>

namespace heap {

long long Allocations();
// The peak starts again from the bytes held now.
void MarkPeak();
// The most bytes held at once since the mark, beyond those held at it.
std::size_t PeakSinceMark();

}  // namespace heap
