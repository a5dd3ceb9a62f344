// Working memory carved out of a caller's area (usually a stack array): a
// checked bump allocator. Every piece starts at a multiple of kArenaAlign
// bytes from the start of the area, so a caller that declares its area
// alignas(kArenaAlign) gets 32-byte aligned pieces (vector loads), and any
// area gets pieces aligned for every scalar type up to 8 bytes as long as its
// start is 8-byte aligned (the start is first rounded up to 8 bytes; callers
// that promise "any alignment" budget those 7 bytes).
//
// A request that does not fit returns nullptr and marks the arena failed;
// callers carve everything, then test ok() once (or test each pointer).
#pragma once
#include <cstddef>
#include <cstdint>

// KV_NOINLINE, which callers of the arena use to keep frames apart.
#include "common/config.h"

namespace kv {

constexpr size_t kArenaAlign = 32;

// Bytes a piece of `bytes` bytes occupies in the arena (rounded to kArenaAlign).
constexpr size_t arena_round(size_t bytes) { return (bytes + kArenaAlign - 1) & ~(kArenaAlign - 1); }

class StackArena {
public:
    StackArena(void *area, size_t len) {
        const uintptr_t a = reinterpret_cast<uintptr_t>(area);
        const size_t skip = static_cast<size_t>((8 - (a & 7)) & 7);
        base_ = static_cast<uint8_t *>(area) + (len >= skip ? skip : len);
        len_ = len >= skip ? len - skip : 0;
    }
    StackArena(const StackArena &) = delete;
    StackArena &operator=(const StackArena &) = delete;

    // count objects of type T (uninitialised), or nullptr when they do not fit.
    template <class T>
    [[nodiscard]] T *take(size_t count) {
        static_assert(alignof(T) <= 8, "the arena aligns pieces to 8 bytes at least");
        const size_t at = arena_round(used_);
        if (at > len_ || count > (len_ - at) / sizeof(T)) {
            ok_ = false;
            return nullptr;
        }
        used_ = at + count * sizeof(T);
        if (used_ > peak_) peak_ = used_;
        return reinterpret_cast<T *>(base_ + at);
    }
    // False once any request failed.
    [[nodiscard]] bool ok() const { return ok_; }

    // Stack discipline: release(mark()) frees everything taken since.
    size_t mark() const { return used_; }
    void release(size_t mark) { used_ = mark; }
    // The mark just past p (a pointer into the area): release(end_of(p)) keeps
    // everything up to p.
    size_t end_of(const void *p) const { return static_cast<size_t>(static_cast<const uint8_t *>(p) - base_); }

    uint8_t *base() const { return base_; }
    size_t size() const { return len_; }
    // Largest number of bytes (from base()) ever in use: what a wipe must cover.
    size_t peak() const { return peak_; }

private:
    uint8_t *base_;
    size_t len_;
    size_t used_ = 0;
    size_t peak_ = 0;
    bool ok_ = true;
};

}  // namespace kv
