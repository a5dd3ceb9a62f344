// The module's initialisation when a registration fails: PyInit_kelvarin
// must return NULL with the exception set and release the half-built module.
// The module source is compiled here with PyModule_AddIntConstant replaced by
// a version that fails at a chosen call; the interpreter is embedded.
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <gtest/gtest.h>

#include <string>

namespace {
int g_calls = 0;
int g_fail_at = -1;          // call number that fails (-1: none)
PyObject *g_module_ref = nullptr;  // weak reference to the module being built

int add_int_constant_failing_at(PyObject *m, const char *name, long value) {
    if (g_calls == 0) g_module_ref = PyWeakref_NewRef(m, nullptr);
    if (g_calls++ == g_fail_at) {
        PyErr_SetString(PyExc_MemoryError, "registration failed");
        return -1;
    }
    return PyModule_AddIntConstant(m, name, value);
}
}  // namespace

// Under AddressSanitizer: the embedded interpreter keeps its objects until
// the process ends, which the leak checker would report (the Python suite
// runs with detect_leaks=0 for the same reason).
extern "C" __attribute__((visibility("default"), used)) const char *__asan_default_options() {
    return "detect_leaks=0";
}

#define PyModule_AddIntConstant add_int_constant_failing_at
#include "module/kelvarin.cpp"
#undef PyModule_AddIntConstant

namespace {

// Whether the weak reference's object still lives once the cycle collector
// has run (the module's functions refer back to the module).
bool referent_alive(PyObject *ref) {
    PyGC_Collect();
#if PY_VERSION_HEX >= 0x030D0000
    PyObject *obj = nullptr;
    if (PyWeakref_GetRef(ref, &obj) <= 0) return false;
    Py_DECREF(obj);
    return true;
#else
    return PyWeakref_GetObject(ref) != Py_None;
#endif
}

class ModuleInit : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { Py_InitializeEx(0); }
    void init(int fail_at) {
        g_calls = 0;
        g_fail_at = fail_at;
        Py_CLEAR(g_module_ref);
    }
};

// Three constants per family of the table.
constexpr int kConstants = 3 * static_cast<int>(kv::kFamilyCount);

TEST_F(ModuleInit, AFailedRegistrationReleasesTheModule) {
    for (int fail_at : {0, 1, 2, kConstants / 2, kConstants - 1}) {
        SCOPED_TRACE(fail_at);
        init(fail_at);
        PyObject *m = PyInit_kelvarin();
        EXPECT_EQ(m, nullptr);
        EXPECT_EQ(g_calls, fail_at + 1) << "registration went on after a failure";
        EXPECT_TRUE(PyErr_ExceptionMatches(PyExc_MemoryError));
        PyErr_Clear();
        ASSERT_NE(g_module_ref, nullptr);
        EXPECT_FALSE(referent_alive(g_module_ref)) << "the half-built module was not released";
        if (m != nullptr) Py_DECREF(m);
    }
}

TEST_F(ModuleInit, WithoutFailureEveryConstantIsThere) {
    init(-1);
    PyObject *m = PyInit_kelvarin();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(PyErr_Occurred(), nullptr);
    EXPECT_EQ(g_calls, kConstants);
    // The last one registered: the last family's signature size.
    const kv::Family &last = kv::kFamilies[kv::kFamilyCount - 1];
    const std::string name = std::string(last.cprefix) + "_BYTES";
    PyObject *v = PyObject_GetAttrString(m, name.c_str());
    ASSERT_NE(v, nullptr) << name;
    EXPECT_EQ(PyLong_AsSize_t(v), last.sig_bytes);
    Py_DECREF(v);
    EXPECT_TRUE(referent_alive(g_module_ref));
    Py_DECREF(m);
    EXPECT_FALSE(referent_alive(g_module_ref));
}

}  // namespace
