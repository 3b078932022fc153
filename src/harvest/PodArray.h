/*
 * Holds trivially copyable values in one realloc-managed block that the array owns alone. Copying
 * is forbidden and moving swaps buffers. The size only grows through push_back and resizeZeroed,
 * and only shrinks through truncate, eraseFront and release, while the capacity changes only in
 * reserve, shrinkToFit and release.
 */
#pragma once

#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace sorvane {

// A growable array of plain values kept with realloc(): large arrays grow by remapping pages
// instead of copying into a second buffer, so growing never holds the old and the new array
// at once.
template <typename T> class PodArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    PodArray() = default;
    ~PodArray() { std::free(m_data); }
    PodArray(const PodArray&) = delete;
    PodArray& operator=(const PodArray&) = delete;
    PodArray(PodArray&& other) noexcept { swap(other); }
    // Swapping hands this array's old buffer to other, whose destructor then frees it.
    PodArray& operator=(PodArray&& other) noexcept
    {
        swap(other);
        return *this;
    }

    void swap(PodArray& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }

    T* data() { return m_data; }
    const T* data() const { return m_data; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_size; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_size; }
    size_t size() const { return m_size; }
    size_t capacity() const { return m_capacity; }
    bool empty() const { return m_size == 0; }
    T& operator[](size_t i) { return m_data[i]; }
    const T& operator[](size_t i) const { return m_data[i]; }

    void push_back(const T& value)
    {
        // Capacity goes 0, 16, 32, 64 and so on, so pushes cost constant time on average.
        if (m_size == m_capacity)
            reserve(m_capacity < 16 ? 16 : m_capacity * 2);
        m_data[m_size++] = value;
    }

    void reserve(size_t capacity)
    {
        if (capacity <= m_capacity)
            return;
        void* grown = std::realloc(static_cast<void*>(m_data), capacity * sizeof(T));
        // realloc leaves the old block untouched when it fails, so the array is still whole when
        // bad_alloc propagates.
        if (!grown)
            throw std::bad_alloc();
        m_data = static_cast<T*>(grown);
        m_capacity = capacity;
    }

    // New elements are zero-filled.
    void resizeZeroed(size_t size)
    {
        reserve(size);
        // A smaller size only lowers m_size: the bytes beyond it stay and the capacity is kept.
        if (size > m_size)
            std::memset(static_cast<void*>(m_data + m_size), 0, (size - m_size) * sizeof(T));
        m_size = size;
    }

    void truncate(size_t size)
    {
        if (size < m_size)
            m_size = size;
    }

    void eraseFront(size_t count)
    {
        if (count >= m_size) {
            m_size = 0;
            return;
        }
        // memmove rather than memcpy, since the source and destination overlap whenever more than
        // count elements remain.
        std::memmove(static_cast<void*>(m_data), m_data + count, (m_size - count) * sizeof(T));
        m_size -= count;
    }

    // Gives back the room beyond the elements.
    void shrinkToFit()
    {
        if (m_size == m_capacity)
            return;
        if (m_size == 0) {
            release();
            return;
        }
        // When the shrinking realloc fails, the larger block is still valid and is simply kept.
        if (void* shrunk = std::realloc(static_cast<void*>(m_data), m_size * sizeof(T))) {
            m_data = static_cast<T*>(shrunk);
            m_capacity = m_size;
        }
    }

    void release()
    {
        std::free(m_data);
        m_data = nullptr;
        m_size = 0;
        m_capacity = 0;
    }

private:
    T* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

} // namespace sorvane
