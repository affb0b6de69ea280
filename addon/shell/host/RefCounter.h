#pragma once
// Intrusive reference count for objects shared by several owners: the last Release
// deletes the object (as the type T it was made as).

#include <cstdint>

namespace vx {

template <class T>
class ref_counter {
public:
    void AddRef() { ++refs_; }
    void Release()
    {
        if (--refs_ <= 0)
            delete static_cast<T*>(this);
    }
    int32_t RefCount() const { return refs_; }

protected:
    ref_counter() = default;
    ~ref_counter() = default;

private:
    int32_t refs_ = 0;
};

}  // namespace vx
