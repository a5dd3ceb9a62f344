// Carving typed arrays out of a caller's scratch area: the area is aligned to
// 8 bytes first and every piece is rounded up to 8 bytes.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kv::hawk {

constexpr size_t round8(size_t x) { return (x + 7) & ~static_cast<size_t>(7); }

class Arena {
public:
    // The usable part of tmp[0..len) after alignment.
    Arena(void *tmp, size_t len) {
        const uintptr_t a = reinterpret_cast<uintptr_t>(tmp);
        const size_t skip = static_cast<size_t>((8 - (a & 7)) & 7);
        base_ = static_cast<uint8_t *>(tmp) + skip;
        left_ = len >= skip ? len - skip : 0;
        size_ = left_;
    }
    size_t available() const { return left_; }
    // count objects of type T; the caller has checked the total beforehand.
    template <class T>
    T *take(size_t count) {
        const size_t bytes = round8(count * sizeof(T));
        T *r = reinterpret_cast<T *>(base_ + (size_ - left_));
        left_ -= bytes;
        return r;
    }
    uint8_t *base() const { return base_; }
    size_t size() const { return size_; }

private:
    uint8_t *base_;
    size_t left_;
    size_t size_;
};

}  // namespace kv::hawk
