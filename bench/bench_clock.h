// Wall-clock seconds for the benchmarks, from the platform's monotonic
// counter (QueryPerformanceCounter on Windows).
#pragma once
#include <algorithm>
#include <chrono>
#include <vector>

inline double bench_now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline double median_of(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    if (n == 0) return 0;
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
