#pragma once

#include <QtAlgorithms>
#include <QtGlobal>

#include <type_traits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Finds the first of a run of bytes or UTF-16 code units for which a test
// holds. Where the processor has SSE2 the run is looked at a vector at a
// time (16 bytes, 8 units), and the tail shorter than one a unit at a time,
// as the whole run is elsewhere. The test is written once for both: a
// generic lambda that joins comparisons of its argument with constants by |,
//
//     firstMatch(chars, from, size, [](auto u) { return (u < 0x20) | (u == 0x7F); });
//
// Units compare as unsigned numbers. Nothing at or past size is read.
namespace simd {

#ifdef __SSE2__
// The lanes of one vector where a comparison holds: all ones in each.
class LaneMask
{
public:
    explicit LaneMask(__m128i lanes)
        : m_lanes(lanes)
    { }
    friend LaneMask operator|(LaneMask a, LaneMask b) { return LaneMask(_mm_or_si128(a.m_lanes, b.m_lanes)); }
    // A bit for each byte of the vector, the first byte's lowest.
    int bits() const { return _mm_movemask_epi8(m_lanes); }

private:
    __m128i m_lanes;
};

// One vector of units, as a test sees it. SSE2 compares lanes as signed
// numbers only: the units and the constants are each moved by half the
// range, which orders them as unsigned numbers.
template <typename Unit>
class Lanes
{
    static_assert(sizeof(Unit) == 1 || sizeof(Unit) == 2, "bytes or UTF-16 code units");

public:
    explicit Lanes(const Unit *units)
        : m_moved(_mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(units)), moved(0)))
    { }
    friend LaneMask operator<(Lanes lanes, int c) { return lanes.compare(c, Order::Less); }
    friend LaneMask operator>(Lanes lanes, int c) { return lanes.compare(c, Order::Greater); }
    friend LaneMask operator==(Lanes lanes, int c) { return lanes.compare(c, Order::Equal); }

private:
    enum class Order { Less, Greater, Equal };

    // The constant c in every lane, moved as the units are.
    static __m128i moved(int c)
    {
        if constexpr (sizeof(Unit) == 1)
            return _mm_set1_epi8(char(c ^ 0x80));
        else
            return _mm_set1_epi16(short(c ^ 0x8000));
    }
    LaneMask compare(int c, Order order) const
    {
        const __m128i other = moved(c);
        if constexpr (sizeof(Unit) == 1) {
            switch (order) {
            case Order::Less: return LaneMask(_mm_cmplt_epi8(m_moved, other));
            case Order::Greater: return LaneMask(_mm_cmpgt_epi8(m_moved, other));
            case Order::Equal: break;
            }
            return LaneMask(_mm_cmpeq_epi8(m_moved, other));
        } else {
            switch (order) {
            case Order::Less: return LaneMask(_mm_cmplt_epi16(m_moved, other));
            case Order::Greater: return LaneMask(_mm_cmpgt_epi16(m_moved, other));
            case Order::Equal: break;
            }
            return LaneMask(_mm_cmpeq_epi16(m_moved, other));
        }
    }

    __m128i m_moved;
};
#endif

// The first of units[from, size) for which test holds, looked at one at a
// time; size if none.
template <typename Unit, typename Test>
qsizetype firstMatchPlain(const Unit *units, qsizetype from, qsizetype size, Test test)
{
    for (qsizetype i = from; i < size; ++i) {
        if (test(units[i]))
            return i;
    }
    return size;
}

// The same, a vector at a time where there is SSE2.
template <typename Unit, typename Test>
qsizetype firstMatch(const Unit *units, qsizetype from, qsizetype size, Test test)
{
    static_assert(std::is_unsigned_v<Unit>, "units compare as unsigned numbers");
#ifdef __SSE2__
    constexpr qsizetype step = 16 / sizeof(Unit);
    for (; from + step <= size; from += step) {
        const int bits = test(Lanes<Unit>(units + from)).bits();
        if (bits != 0)
            return from + qCountTrailingZeroBits(quint32(bits)) / qsizetype(sizeof(Unit));
    }
#endif
    return firstMatchPlain(units, from, size, test);
}

} // namespace simd
