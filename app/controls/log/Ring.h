#pragma once

#include <cstddef>
#include <vector>

// A first-in, first-out list in one block of memory that wraps around: the
// newest item goes at the back, the oldest ones leave at the front, and
// neither moves the others. It grows by doubling and never shrinks.
template <typename T>
class Ring
{
public:
    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }

    T &operator[](std::size_t i) { return m_items[(m_head + i) & (m_items.size() - 1)]; }
    const T &operator[](std::size_t i) const { return m_items[(m_head + i) & (m_items.size() - 1)]; }
    T &front() { return (*this)[0]; }
    const T &front() const { return (*this)[0]; }
    T &back() { return (*this)[m_count - 1]; }
    const T &back() const { return (*this)[m_count - 1]; }

    void push_back(const T &item)
    {
        if (m_count == m_items.size())
            grow();
        m_items[(m_head + m_count) & (m_items.size() - 1)] = item;
        ++m_count;
    }

    // Lets the n oldest items go.
    void pop_front(std::size_t n)
    {
        m_head = (m_head + n) & (m_items.size() - 1);
        m_count -= n;
    }

private:
    void grow()
    {
        std::vector<T> items(m_items.empty() ? 64 : 2 * m_items.size());
        for (std::size_t i = 0; i < m_count; ++i)
            items[i] = (*this)[i];
        m_items.swap(items);
        m_head = 0;
    }

    std::vector<T> m_items; // its size is always a power of two
    std::size_t m_head = 0;
    std::size_t m_count = 0;
};
