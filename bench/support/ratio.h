// Pairs a measured path with its anchor (the fair baseline or the limit it is held to). The bench
// programs' main prints, after the usual table, one line per pair: the path's rate over the
// anchor's (items or bytes per second when both count them, else the inverse of the time per
// iteration), so above 1 means faster than the anchor. With --benchmark_repetitions the ratio is
// taken per repetition and given as min and median.
//
// Names are a benchmark's function name and arguments as the table shows them, without the
// suffixes for time type, minimum time or iterations ("BM_Read/64", not "BM_Read/64/real_time").
#pragma once

#include <string>

namespace benchratio {

int Declare(std::string ours, std::string anchor);

}  // namespace benchratio

#define QUARN_BENCH_CONCAT_(a, b) a##b
#define QUARN_BENCH_CONCAT(a, b) QUARN_BENCH_CONCAT_(a, b)
#define QUARN_BENCH_RATIO(ours, anchor)                                            \
    [[maybe_unused]] static const int QUARN_BENCH_CONCAT(quarn_ratio_, __LINE__) = \
        ::benchratio::Declare(ours, anchor)
