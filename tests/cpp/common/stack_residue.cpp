// Painting, copying and searching the stack below the caller; see stack_residue.h.
#include "tests/cpp/common/stack_residue.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

namespace kv::test {
namespace {

// Fills an area of kPaintedStackBytes in a frame of its own, directly below
// the caller's, and returns its lowest address. The barrier keeps the stores
// although the area dies on return.
[[gnu::noinline]] uintptr_t paint_below_caller() {
    uint8_t area[kPaintedStackBytes];
    std::memset(area, kStackPaint, sizeof area);
    __asm__ __volatile__("" : : "r"(area) : "memory");
    return reinterpret_cast<uintptr_t>(area);
}

struct Window {
    uint64_t lo, hi;
    bool operator==(const Window &o) const { return lo == o.lo && hi == o.hi; }
};
struct WindowHash {
    size_t operator()(const Window &w) const { return static_cast<size_t>(w.lo * 0x9e3779b97f4a7c15u ^ w.hi); }
};
Window window_at(const uint8_t *p) {
    Window w;
    std::memcpy(&w.lo, p, 8);
    std::memcpy(&w.hi, p + 8, 8);
    return w;
}

// Information of each element of a form, in bits: -log2 of its value's
// frequency among the form's elements when the value repeats (coefficients
// of a narrow distribution); for a value seen once, the sum over its bytes of
// -log2 of each byte value's frequency in the form.
std::vector<double> element_bits(const SecretForm &form) {
    const size_t w = form.element, n = form.bytes.size() / w;
    size_t count[256] = {};
    for (uint8_t b : form.bytes) count[b]++;
    std::unordered_map<std::string, size_t> values;
    for (size_t e = 0; e < n; e++) values[std::string(form.bytes.begin() + e * w, form.bytes.begin() + (e + 1) * w)]++;
    std::vector<double> bits(n);
    for (size_t e = 0; e < n; e++) {
        const size_t seen = values[std::string(form.bytes.begin() + e * w, form.bytes.begin() + (e + 1) * w)];
        if (seen > 1) {
            bits[e] = -std::log2(double(seen) / double(n));
        } else {
            for (size_t j = 0; j < w; j++)
                bits[e] -= std::log2(double(count[form.bytes[e * w + j]]) / double(form.bytes.size()));
        }
    }
    return bits;
}

// Calls f(offset) for each searchable window of the form: those whose whole
// elements carry at least kMinWindowBits.
template <class F>
void for_each_searchable(const SecretForm &form, F &&f) {
    const size_t w = form.element;
    if (form.bytes.size() < kResidueWindow || w == 0 || form.bytes.size() % w != 0) return;
    const std::vector<double> bits = element_bits(form);
    for (size_t i = 0; i + kResidueWindow <= form.bytes.size(); i++) {
        double info = 0;
        for (size_t e = (i + w - 1) / w; (e + 1) * w <= i + kResidueWindow; e++) info += bits[e];
        if (info >= kMinWindowBits) f(i);
    }
}

}  // namespace

[[gnu::noinline]] StackResidue run_on_painted_stack(void (*op)(void *), void *ctx) {
    StackResidue r;
    r.bytes.resize(kPaintedStackBytes);  // on the heap, before painting
    uint8_t *out = r.bytes.data();
    const uintptr_t low = paint_below_caller();
    op(ctx);
    // The operation's frames lay where the painted frame was. Copy without a
    // call, so that nothing of ours is written below this frame first.
    const volatile uint8_t *area = reinterpret_cast<const volatile uint8_t *>(low);
    for (size_t i = 0; i < kPaintedStackBytes; i++) out[i] = area[i];
    size_t deepest = 0;
    while (deepest < kPaintedStackBytes && out[deepest] == kStackPaint) deepest++;
    r.depth = kPaintedStackBytes - deepest;
    return r;
}

size_t first_searchable_window(const SecretForm &form) {
    size_t first = SIZE_MAX;
    for_each_searchable(form, [&](size_t i) { first = i < first ? i : first; });
    return first;
}

size_t searchable_windows(const SecretForm &form) {
    size_t n = 0;
    for_each_searchable(form, [&](size_t) { n++; });
    return n;
}

std::vector<ResidueHit> find_residue(const StackResidue &residue, const std::vector<SecretForm> &forms) {
    std::unordered_map<Window, std::vector<size_t>, WindowHash> index;  // window -> forms holding it
    for (size_t k = 0; k < forms.size(); k++)
        for_each_searchable(forms[k], [&](size_t i) {
            std::vector<size_t> &holders = index[window_at(forms[k].bytes.data() + i)];
            if (holders.empty() || holders.back() != k) holders.push_back(k);
        });
    std::vector<ResidueHit> hits(forms.size());
    const size_t size = residue.bytes.size();
    for (size_t pos = 0; pos + kResidueWindow <= size; pos++) {
        auto it = index.find(window_at(residue.bytes.data() + pos));
        if (it == index.end()) continue;
        for (size_t k : it->second) {
            ResidueHit &h = hits[k];
            if (h.windows == 0) h.depth = size - pos;  // lowest address first: the deepest
            h.windows++;
        }
    }
    std::vector<ResidueHit> found;
    for (size_t k = 0; k < forms.size(); k++)
        if (hits[k].windows != 0) {
            hits[k].name = forms[k].name;
            found.push_back(hits[k]);
        }
    return found;
}

void add_form(std::vector<SecretForm> &forms, const std::string &name, const void *p, size_t len, size_t element) {
    const uint8_t *b = static_cast<const uint8_t *>(p);
    forms.push_back({name, std::vector<uint8_t>(b, b + len), element});
}

void add_integer_forms(std::vector<SecretForm> &forms, const std::string &name, const uint8_t *be, size_t len) {
    add_form(forms, name + " (big-endian bytes)", be, len);
    std::vector<uint8_t> le(be, be + len);
    for (size_t i = 0; i < len / 2; i++) std::swap(le[i], le[len - 1 - i]);
    add_form(forms, name + " (little-endian bytes, 32/64-bit limbs)", le.data(), len);
    // 31-bit limbs: bit 31·k + j of the integer is bit j of word k.
    std::vector<uint8_t> limbs;
    const size_t nbits = 8 * len, nwords = (nbits + 30) / 31;
    for (size_t k = 0; k < nwords; k++) {
        uint32_t w = 0;
        for (size_t j = 0; j < 31; j++) {
            const size_t bit = 31 * k + j;
            if (bit < nbits && ((le[bit / 8] >> (bit % 8)) & 1)) w |= uint32_t{1} << j;
        }
        for (int b = 0; b < 4; b++) limbs.push_back(static_cast<uint8_t>(w >> (8 * b)));
    }
    add_form(forms, name + " (31-bit limbs)", limbs.data(), limbs.size(), 4);
}

void add_coefficient_forms(std::vector<SecretForm> &forms, const std::string &name, const int32_t *c, size_t n) {
    std::vector<uint8_t> i8(n), i16(2 * n), i32(4 * n);
    bool fits8 = true, fits16 = true;
    for (size_t i = 0; i < n; i++) {
        fits8 = fits8 && c[i] >= INT8_MIN && c[i] <= INT8_MAX;
        fits16 = fits16 && c[i] >= INT16_MIN && c[i] <= INT16_MAX;
        i8[i] = static_cast<uint8_t>(c[i]);
        const uint16_t h = static_cast<uint16_t>(c[i]);
        std::memcpy(&i16[2 * i], &h, 2);
        std::memcpy(&i32[4 * i], &c[i], 4);
    }
    const struct {
        const char *width;
        bool fits;
        const std::vector<uint8_t> &bytes;
        size_t element;
    } widths[3] = {{"int8", fits8, i8, 1}, {"int16", fits16, i16, 2}, {"int32", true, i32, 4}};
    for (const auto &w : widths) {
        if (!w.fits) continue;
        SecretForm f{name + " (" + w.width + ")", w.bytes, w.element};
        if (searchable_windows(f) != 0) forms.push_back(std::move(f));
    }
}

}  // namespace kv::test
