// The Python extension module: one table of families (families.def) drives
// the method table, the constants and the three wrapper shapes below.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstddef>
#include <cstdint>

#include "common/secure_zero.h"
#include "common/sign_api.h"

namespace {

using KeypairFn = int (*)(uint8_t *, uint8_t *);
using SignFn = int (*)(uint8_t *, size_t *, const uint8_t *, size_t, const uint8_t *);
using VerifyFn = int (*)(const uint8_t *, size_t, const uint8_t *, size_t, const uint8_t *);

struct Family {
    size_t pk_bytes, sk_bytes, sig_bytes;
    KeypairFn keypair;
    SignFn sign;
    VerifyFn verify;
    const char *keypair_failed;  // "<prefix> keypair generation failed"
    const char *sign_failed;     // "<prefix> signature failed"
};

// Key-pair wrapper: no arguments; returns (public key, secret key).
template <const Family &F>
PyObject *keypair_wrapper(PyObject *, PyObject *args) {
    if (!PyArg_ParseTuple(args, "")) return nullptr;
    uint8_t pk[F.pk_bytes];
    uint8_t sk[F.sk_bytes];
    kv::WipeOnExit wipe_sk(sk, F.sk_bytes);  // the secret key leaves only as the bytes object
    if (F.keypair(pk, sk) != 0) {
        PyErr_SetString(PyExc_RuntimeError, F.keypair_failed);
        return nullptr;
    }
    return Py_BuildValue("y#y#", pk, static_cast<Py_ssize_t>(F.pk_bytes), sk,
                         static_cast<Py_ssize_t>(F.sk_bytes));
}

// Signing wrapper: (message, secret key) -> detached signature.
template <const Family &F>
PyObject *sign_wrapper(PyObject *, PyObject *args) {
    Py_buffer msg, sk;
    if (!PyArg_ParseTuple(args, "y*y*", &msg, &sk)) return nullptr;
    if (static_cast<size_t>(sk.len) != F.sk_bytes) {
        PyBuffer_Release(&msg);
        PyBuffer_Release(&sk);
        PyErr_SetString(PyExc_ValueError, "invalid secret key length");
        return nullptr;
    }
    uint8_t sig[F.sig_bytes];
    size_t siglen = 0;
    int rc = F.sign(sig, &siglen, static_cast<const uint8_t *>(msg.buf),
                    static_cast<size_t>(msg.len), static_cast<const uint8_t *>(sk.buf));
    PyBuffer_Release(&msg);
    PyBuffer_Release(&sk);
    if (rc != 0) {
        PyErr_SetString(PyExc_RuntimeError, F.sign_failed);
        return nullptr;
    }
    return PyBytes_FromStringAndSize(reinterpret_cast<const char *>(sig),
                                     static_cast<Py_ssize_t>(siglen));
}

// Verification wrapper: (signature, message, public key) -> True / False.
template <const Family &F>
PyObject *verify_wrapper(PyObject *, PyObject *args) {
    Py_buffer sig, msg, pk;
    if (!PyArg_ParseTuple(args, "y*y*y*", &sig, &msg, &pk)) return nullptr;
    if (static_cast<size_t>(pk.len) != F.pk_bytes) {
        PyBuffer_Release(&sig);
        PyBuffer_Release(&msg);
        PyBuffer_Release(&pk);
        PyErr_SetString(PyExc_ValueError, "invalid public key length");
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

// One Family record and three named wrappers per row of the table.
#define KV_FAMILY(p, P, fn, dk, ds, dv)                                                        \
    constexpr Family family_##p{kv::P##_PUBLICKEYBYTES, kv::P##_SECRETKEYBYTES, kv::P##_BYTES, \
                                fn##crypto_sign_keypair,   fn##crypto_sign_signature,          \
                                fn##crypto_sign_verify,    #p " keypair generation failed",    \
                                #p " signature failed"};                                       \
    constexpr PyCFunction py_##p##_keypair = keypair_wrapper<family_##p>;                      \
    constexpr PyCFunction py_##p##_sign_signature = sign_wrapper<family_##p>;                  \
    constexpr PyCFunction py_##p##_verify = verify_wrapper<family_##p>;
#include "module/families.def"
#undef KV_FAMILY

// Each docstring starts with a text signature ("name($module, ...)\n--\n\n"):
// the interpreter strips it from __doc__, which stays exactly the family's
// docstring, and offers it as __text_signature__ to help() and inspect.signature.
#define KV_SIG_KEYPAIR(p) #p "_keypair($module, /)\n--\n\n"
#define KV_SIG_SIGN(p) #p "_sign($module, message, secret_key, /)\n--\n\n"
#define KV_SIG_VERIFY(p) #p "_verify($module, signature, message, public_key, /)\n--\n\n"
PyMethodDef module_method_list[] = {
#define KV_FAMILY(p, P, fn, dk, ds, dv)                                            \
    {#p "_keypair", py_##p##_keypair, METH_VARARGS, KV_SIG_KEYPAIR(p) dk},         \
    {#p "_sign", py_##p##_sign_signature, METH_VARARGS, KV_SIG_SIGN(p) ds},        \
    {#p "_verify", py_##p##_verify, METH_VARARGS, KV_SIG_VERIFY(p) dv},
#include "module/families.def"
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

// Adds the 36 constants in table order. 0, or -1 at the first registration
// that fails (its exception set).
[[nodiscard]] int add_constants(PyObject *m) {
#define KV_FAMILY(p, P, fn, dk, ds, dv)                                                                    \
    if (PyModule_AddIntConstant(m, #P "_PUBLICKEYBYTES", static_cast<long>(kv::P##_PUBLICKEYBYTES)) < 0 || \
        PyModule_AddIntConstant(m, #P "_SECRETKEYBYTES", static_cast<long>(kv::P##_SECRETKEYBYTES)) < 0 || \
        PyModule_AddIntConstant(m, #P "_BYTES", static_cast<long>(kv::P##_BYTES)) < 0)                     \
        return -1;
#include "module/families.def"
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
