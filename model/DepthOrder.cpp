#include "model/DepthOrder.h"

#include "model/Parallel.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Keys whose unsigned order is the wanted order: larger distances first, NaN after all.
std::uint32_t keyOf(float distance)
{
    if (std::isnan(distance))
        return 0xffffffffu;
    // Both zeros are one distance.
    if (distance == 0.0f)
        distance = 0.0f;
    std::uint32_t u;
    std::memcpy(&u, &distance, sizeof u);
    // Ascending float order as unsigned order, then reversed; no number reaches the NaN key.
    u = (u & 0x80000000u) ? ~u : (u | 0x80000000u);
    return ~u;
}

const int digitBits = 11;
const int digits = 1 << digitBits;
const int passes = 3;

} // namespace

const std::vector<quint32> &DepthOrder::sort(const std::vector<float> &distances)
{
    const size_t n = distances.size();
    const int parts = partCount(n);
    resizeExactly(m_keys, n);
    resizeExactly(m_keysOut, n);
    resizeExactly(m_order, n);
    resizeExactly(m_orderOut, n);
    std::vector<std::uint32_t> &keys = m_keys;
    std::vector<std::uint32_t> &keysOut = m_keysOut;
    std::vector<quint32> &order = m_order;
    std::vector<quint32> &orderOut = m_orderOut;
    std::vector<std::array<size_t, digits>> counts(static_cast<size_t>(parts));
    forEachPartNothrow(n, parts, [&](int, size_t begin, size_t end) noexcept {
        for (size_t i = begin; i < end; ++i) {
            keys[i] = keyOf(distances[i]);
            order[i] = quint32(i);
        }
    });
    for (int pass = 0; pass < passes; ++pass) {
        const int shift = pass * digitBits;
        forEachPartNothrow(n, parts, [&](int part, size_t begin, size_t end) noexcept {
            std::array<size_t, digits> &count = counts[size_t(part)];
            count.fill(0);
            for (size_t i = begin; i < end; ++i)
                ++count[(keys[i] >> shift) & (digits - 1)];
        });
        // A pass where every key has the same digit would move nothing.
        bool single = false;
        for (int d = 0; d < digits && !single; ++d) {
            size_t total = 0;
            for (const auto &count : counts)
                total += count[size_t(d)];
            single = total == n;
        }
        if (single)
            continue;
        // Each part writes its keys of one digit after those of the parts before it.
        size_t at = 0;
        for (int d = 0; d < digits; ++d) {
            for (auto &count : counts) {
                const size_t c = count[size_t(d)];
                count[size_t(d)] = at;
                at += c;
            }
        }
        forEachPartNothrow(n, parts, [&](int part, size_t begin, size_t end) noexcept {
            std::array<size_t, digits> &next = counts[size_t(part)];
            for (size_t i = begin; i < end; ++i) {
                const size_t to = next[(keys[i] >> shift) & (digits - 1)]++;
                keysOut[to] = keys[i];
                orderOut[to] = order[i];
            }
        });
        keys.swap(keysOut);
        order.swap(orderOut);
    }
    return m_order;
}
