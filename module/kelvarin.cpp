// The Python extension module: the table of families (common/families.def,
// as records in common/family.h) drives the method table, the constants and
// the three wrapper shapes below.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstddef>
#include <cstdint>

#include "common/family.h"
#include "common/secure_zero.h"
#include "module/stack_room.h"

namespace {

using kv::Family;
using kv::kFamilies;

// The position of each family in the table.
enum Row : size_t {
#define KV_FAMILY(p, ...) row_##p,
#include "common/families.def"
#undef KV_FAMILY
};

// Beyond an operation's own figure: the wrapper's frame (its key and signature
// buffers) and the frames of the interpreter calls after the operation.
constexpr size_t kStackMargin = 16 * 1024;

// 0 when the calling thread has room for an operation of family F using
// `need` bytes; else -1 with MemoryError set, naming the family and the bytes
// needed.
[[nodiscard]] int check_stack_room(const Family &F, const char *op, size_t need) {
#if defined(__GNUC__)
    // The frame itself, not a local: under AddressSanitizer locals may live on
    // a fake stack elsewhere in memory.
    const void *here = __builtin_frame_address(0);
#else
    const char local = 0;
    const void *here = &local;
#endif
    const size_t room = kv::py::stack_room(here);
    if (room >= need + kStackMargin) return 0;
    PyErr_Format(PyExc_MemoryError, "%s %s needs %zu bytes of stack, the calling thread has %zu", F.prefix, op,
                 need + kStackMargin, room);
    return -1;
}

// Key-pair wrapper: no arguments; returns (public key, secret key).
template <size_t I>
PyObject *keypair_wrapper(PyObject *, PyObject *args) {
    constexpr const Family &F = kFamilies[I];
    if (!PyArg_ParseTuple(args, "")) return nullptr;
    if (check_stack_room(F, "keypair generation", F.stack.keypair) != 0) return nullptr;
    uint8_t pk[F.pk_bytes];
    uint8_t sk[F.sk_bytes];
    kv::WipeOnExit wipe_sk(sk, F.sk_bytes);  // the secret key leaves only as the bytes object
    if (F.keypair(pk, sk) != 0) {
        PyErr_Format(PyExc_RuntimeError, "%s keypair generation failed", F.prefix);
        return nullptr;
    }
    return Py_BuildValue("y#y#", pk, static_cast<Py_ssize_t>(F.pk_bytes), sk,
                         static_cast<Py_ssize_t>(F.sk_bytes));
}

// Signing wrapper: (message, secret key) -> detached signature.
template <size_t I>
PyObject *sign_wrapper(PyObject *, PyObject *args) {
    constexpr const Family &F = kFamilies[I];
    Py_buffer msg, sk;
    if (!PyArg_ParseTuple(args, "y*y*", &msg, &sk)) return nullptr;
    if (static_cast<size_t>(sk.len) != F.sk_bytes) {
        PyBuffer_Release(&msg);
        PyBuffer_Release(&sk);
        PyErr_SetString(PyExc_ValueError, "invalid secret key length");
        return nullptr;
    }
    if (check_stack_room(F, "signature", F.stack.sign) != 0) {
        PyBuffer_Release(&msg);
        PyBuffer_Release(&sk);
        return nullptr;
    }
    uint8_t sig[F.sig_bytes];
    size_t siglen = 0;
    int rc = F.signature(sig, &siglen, static_cast<const uint8_t *>(msg.buf),
                    static_cast<size_t>(msg.len), static_cast<const uint8_t *>(sk.buf));
    PyBuffer_Release(&msg);
    PyBuffer_Release(&sk);
    if (rc != 0) {
        PyErr_Format(PyExc_RuntimeError, "%s signature failed", F.prefix);
        return nullptr;
    }
    return PyBytes_FromStringAndSize(reinterpret_cast<const char *>(sig),
                                     static_cast<Py_ssize_t>(siglen));
}

// Verification wrapper: (signature, message, public key) -> True / False.
template <size_t I>
PyObject *verify_wrapper(PyObject *, PyObject *args) {
    constexpr const Family &F = kFamilies[I];
    Py_buffer sig, msg, pk;
    if (!PyArg_ParseTuple(args, "y*y*y*", &sig, &msg, &pk)) return nullptr;
    if (static_cast<size_t>(pk.len) != F.pk_bytes) {
        PyBuffer_Release(&sig);
        PyBuffer_Release(&msg);
        PyBuffer_Release(&pk);
        PyErr_SetString(PyExc_ValueError, "invalid public key length");
        return nullptr;
    }
    if (check_stack_room(F, "verification", F.stack.verify) != 0) {
        PyBuffer_Release(&sig);
        PyBuffer_Release(&msg);
        PyBuffer_Release(&pk);
        return nullptr;
    }
    int rc = F.verify(static_cast<const uint8_t *>(sig.buf), static_cast<size_t>(sig.len),
                      static_cast<const uint8_t *>(msg.buf), static_cast<size_t>(msg.len),
                      static_cast<const uint8_t *>(pk.buf));
    PyBuffer_Release(&sig);
    PyBuffer_Release(&msg);
    PyBuffer_Release(&pk);
    if (rc == 0) Py_RETURN_TRUE;
    Py_RETURN_FALSE;
}

// Each docstring starts with a text signature ("name($module, ...)\n--\n\n"):
// the interpreter strips it from __doc__, which stays exactly the family's
// docstring, and offers it as __text_signature__ to help() and inspect.signature.
#define KV_SIG_KEYPAIR(p) #p "_keypair($module, /)\n--\n\n"
#define KV_SIG_SIGN(p) #p "_sign($module, message, secret_key, /)\n--\n\n"
#define KV_SIG_VERIFY(p) #p "_verify($module, signature, message, public_key, /)\n--\n\n"
PyMethodDef module_method_list[] = {
#define KV_FAMILY(p, P, ep, name, pk, sk, sig, forms, stack, dk, ds, dv)                  \
    {#p "_keypair", keypair_wrapper<row_##p>, METH_VARARGS, KV_SIG_KEYPAIR(p) dk}, \
    {#p "_sign", sign_wrapper<row_##p>, METH_VARARGS, KV_SIG_SIGN(p) ds},          \
    {#p "_verify", verify_wrapper<row_##p>, METH_VARARGS, KV_SIG_VERIFY(p) dv},
#include "common/families.def"
#undef KV_FAMILY
    {nullptr, nullptr, 0, nullptr},
};
#undef KV_SIG_KEYPAIR
#undef KV_SIG_SIGN
#undef KV_SIG_VERIFY

PyModuleDef module_struct = {
    PyModuleDef_HEAD_INIT,
    "kelvarin",
    "python function wrapper c lang pqc and not-pqc sign algo",
    -1,
    module_method_list,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// Adds the three constants of every family in table order. 0, or -1 at the first registration
// that fails (its exception set).
[[nodiscard]] int add_constants(PyObject *m) {
#define KV_FAMILY(p, P, ep, name, pk, sk, sig, forms, stack, dk, ds, dv)                                          \
    if (PyModule_AddIntConstant(m, #P "_PUBLICKEYBYTES", static_cast<long>(kv::P##_PUBLICKEYBYTES)) < 0 || \
        PyModule_AddIntConstant(m, #P "_SECRETKEYBYTES", static_cast<long>(kv::P##_SECRETKEYBYTES)) < 0 || \
        PyModule_AddIntConstant(m, #P "_BYTES", static_cast<long>(kv::P##_BYTES)) < 0)                     \
        return -1;
#include "common/families.def"
#undef KV_FAMILY
    return 0;
}

}  // namespace

// The module, or NULL with the exception set if any registration fails (the
// half-built module is released).
PyMODINIT_FUNC PyInit_kelvarin(void) {
    PyObject *m = PyModule_Create2(&module_struct, PYTHON_API_VERSION);
    if (m == nullptr) return nullptr;
    if (add_constants(m) != 0) {
        Py_DECREF(m);
        return nullptr;
    }
    return m;
}
