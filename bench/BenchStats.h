#pragma once

#include <algorithm>
#include <vector>

namespace sorvane::bench {

// The median of the figures of several passes: the figure least moved by a disturbed pass.
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace sorvane::bench
