// What an operation leaves on the stack: the stack below the caller is
// painted with a known byte, the operation runs there, and the area is copied
// out afterwards, so that it can be searched for secret material. Portable
// (no threads, no OS calls); meaningless under AddressSanitizer, which moves
// frames to a fake stack, and under valgrind, which forbids reads below the
// stack pointer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kv::test {

// Deeper than the deepest operation (HAWK-1024 and Falcon-1024 key
// generation, with the NTRU solver's working memory: about 350 KB).
inline constexpr size_t kPaintedStackBytes = 768 * 1024;
inline constexpr uint8_t kStackPaint = 0xA5;

// The painted area after the operation, lowest address first (bytes[size - 1]
// lies just below the caller's frame), and how deep the operation wrote:
// the distance from the top of the area to the deepest changed byte.
struct StackResidue {
    std::vector<uint8_t> bytes;
    size_t depth = 0;
};

// Paints kPaintedStackBytes below the caller's frame, calls op(ctx), copies
// the area. op must stay within the painted depth.
StackResidue run_on_painted_stack(void (*op)(void *), void *ctx);

template <class F>
StackResidue run_on_painted_stack(F &f) {
    return run_on_painted_stack([](void *c) { (*static_cast<F *>(c))(); }, &f);
}

// A secret in one of the forms the code may hold it in (bytes, reversed
// bytes, limbs, coefficient arrays, FFT values...).
// element: the width in bytes of its values (1 for byte strings, 4 for
// limbs and int32 coefficients, 8 for doubles), for the information count.
struct SecretForm {
    std::string name;
    std::vector<uint8_t> bytes;
    size_t element = 1;
};

// One secret form seen in the residue: how many of its 16-byte windows were
// found and the depth (below the top of the area) of the deepest one.
struct ResidueHit {
    std::string name;
    size_t windows = 0;
    size_t depth = 0;
};

inline constexpr size_t kResidueWindow = 16;
// A window is searched only when it carries at least this much information,
// counted from the value frequencies of its own form: a run of zero bytes, or
// four int32 coefficients in [-2, 2], would match wiped or unrelated buffers.
inline constexpr double kMinWindowBits = 32.0;

// Number of searchable windows of a form.
size_t searchable_windows(const SecretForm &form);

// Offset of the first searchable window of a form, SIZE_MAX if none.
size_t first_searchable_window(const SecretForm &form);

// Every form that has a searchable 16-byte window somewhere in the residue.
std::vector<ResidueHit> find_residue(const StackResidue &residue, const std::vector<SecretForm> &forms);

// Adds a form under `name` holding `len` bytes at p, in values of `element` bytes.
void add_form(std::vector<SecretForm> &forms, const std::string &name, const void *p, size_t len,
              size_t element = 1);
// A big-endian integer of `len` bytes: its bytes in both orders, its 31-bit
// limbs (least significant first, one per uint32_t word, as BearSSL's i31
// code holds them) and its 32-bit limbs are the same bytes reversed.
void add_integer_forms(std::vector<SecretForm> &forms, const std::string &name, const uint8_t *be, size_t len);
// Signed coefficients as int8, int16 and int32 arrays, each width where the
// values fit and where it has a searchable window (an int32 array of values
// in [-2, 2] has none: 16 bytes of it hold about 9 bits).
void add_coefficient_forms(std::vector<SecretForm> &forms, const std::string &name, const int32_t *c, size_t n);

}  // namespace kv::test
