#pragma once
// A list of plain records that keeps its first few in place and moves to the heap only when
// it grows beyond them. The segment walks gather a handful of edges, crossings and state
// changes per call, and a heap block for each of those lists costs more than the walk.

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

template <class T, std::size_t N>
class SmallList {
    static_assert(std::is_trivially_copyable<T>::value, "records are copied as bytes");

public:
    SmallList() = default;
    SmallList(const SmallList&) = delete;
    SmallList& operator=(const SmallList&) = delete;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* begin() { return spilled_ ? heap_.data() : Local(); }
    T* end() { return begin() + size_; }
    const T* begin() const { return spilled_ ? heap_.data() : Local(); }
    const T* end() const { return begin() + size_; }
    T& operator[](std::size_t i) { return begin()[i]; }
    const T& operator[](std::size_t i) const { return begin()[i]; }
    T& front() { return begin()[0]; }
    T& back() { return begin()[size_ - 1]; }

    void push_back(const T& value)
    {
        if (!spilled_) {
            if (size_ < N) {
                std::memcpy(static_cast<void*>(Local() + size_), &value, sizeof(T));
                ++size_;
                return;
            }
            heap_.assign(Local(), Local() + size_);
            spilled_ = true;
        }
        heap_.push_back(value);
        ++size_;
    }
    void clear()
    {
        size_ = 0;
        heap_.clear();
    }

private:
    T* Local() { return reinterpret_cast<T*>(local_); }
    const T* Local() const { return reinterpret_cast<const T*>(local_); }

    alignas(T) unsigned char local_[N * sizeof(T)];
    std::size_t size_ = 0;
    bool spilled_ = false;
    std::vector<T> heap_;
};
