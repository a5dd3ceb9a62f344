"""Stack use seen from Python threads.

Every operation of every family succeeds in a thread with a 192 KiB stack, and
a thread with too little stack for an operation gets MemoryError, not a crash.
Each operation runs in a child interpreter (a stack overflow kills the process
with a signal, so it must not take the test session with it), inside a thread
with the given stack. The operations' own stack use is measured in C++
(tests/cpp/common/test_stack.cpp); this test checks what a caller sees,
interpreter frames included.
"""

import os
import re
import subprocess
import sys

import pytest

from conftest import FAMILY_TABLE, SANITIZED

STACK = 192 * 1024
ALL = [row[0] for row in FAMILY_TABLE]

# Runs the listed operations (keypair, sign, verify), each in its own thread
# with the given stack; what is not on the list runs on the main thread. The
# results are checked on the main thread; prints one line per operation.
CHILD = r"""
import re, sys, threading
import kelvarin

prefix, stack, ops = sys.argv[1], int(sys.argv[2]), sys.argv[3].split(",")
keypair = getattr(kelvarin, prefix + "_keypair")
sign = getattr(kelvarin, prefix + "_sign")
verify = getattr(kelvarin, prefix + "_verify")
msg = b"thread stack"

if sys.platform == "win32":
    # threading.stack_size() only sets what a Windows thread commits at start;
    # the reservation, which bounds it, is set here.
    import ctypes
    from ctypes import wintypes
    kernel32 = ctypes.WinDLL("kernel32", use_last_error=True)
    kernel32.CreateThread.restype = wintypes.HANDLE
    kernel32.CreateThread.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_void_p, ctypes.c_void_p,
                                      wintypes.DWORD, ctypes.c_void_p]
    ThreadProc = ctypes.WINFUNCTYPE(wintypes.DWORD, ctypes.c_void_p)
    STACK_SIZE_PARAM_IS_A_RESERVATION = 0x10000

    def start(target):
        proc = ThreadProc(lambda _: (target(), 0)[1])
        handle = kernel32.CreateThread(None, stack, proc, None, STACK_SIZE_PARAM_IS_A_RESERVATION, None)
        assert handle, ctypes.get_last_error()
        kernel32.WaitForSingleObject(handle, 0xFFFFFFFF)
        kernel32.CloseHandle(handle)
else:
    threading.stack_size(stack)

    def start(target):
        t = threading.Thread(target=target)
        t.start()
        t.join()

def call(op, f, *args):
    if op not in ops:
        return f(*args)
    out = []
    def target():
        try:
            out.append(f(*args))
        except MemoryError as exc:
            print(op, "MemoryError:", exc, flush=True)
    start(target)
    if out:
        print(op, "returned", flush=True)
        return out[0]
    print("refused")
    sys.exit(0)

pk, sk = call("keypair", keypair)
sig = call("sign", sign, msg, sk)
good = call("verify", verify, sig, msg, pk)
print("ok" if good is True and verify(sig, msg, pk) and not verify(sig, msg + b"!", pk) else "failed")
"""


def run_in_thread(prefix, ops, stack):
    """(exit status, last line of output, all output) of a child running ops."""
    proc = subprocess.run([sys.executable, "-c", CHILD, prefix, str(stack), ",".join(ops)], capture_output=True,
                          text=True, timeout=600)
    lines = proc.stdout.strip().splitlines()
    return proc.returncode, lines[-1] if lines else "", proc.stdout + proc.stderr[-500:]


@pytest.mark.skipif(SANITIZED, reason="AddressSanitizer enlarges stack frames; the figures hold for the normal build")
@pytest.mark.parametrize("prefix", ALL)
def test_every_operation_in_192k_thread(prefix):
    rc, last, output = run_in_thread(prefix, ["keypair", "sign", "verify"], STACK)
    assert (rc, last) == (0, "ok"), f"{prefix}: exit {rc}, output {output!r}"


NEED = re.compile(r"^(\w+) MemoryError: (\w+) (keypair generation|signature|verification) needs (\d+) bytes of "
                  r"stack, the calling thread has (\d+)$", re.M)
PAGE = 4096


def _under_wine() -> bool:
    if sys.platform != "win32":
        return False
    import ctypes

    return hasattr(ctypes.WinDLL("ntdll"), "wine_get_version")


WINE = _under_wine()


def _thread_stack_min() -> int:
    """The C library's smallest thread stack, in whole pages (0 where not told)."""
    try:
        least = os.sysconf("SC_THREAD_STACK_MIN")
    except (AttributeError, ValueError, OSError):
        return 0
    return -(-max(least, 0) // PAGE) * PAGE


@pytest.mark.skipif(SANITIZED, reason="AddressSanitizer enlarges stack frames; the figures hold for the normal build")
@pytest.mark.skipif(WINE, reason="wine does not honour a small stack reservation (a thread asked for "
                    "64 KiB ran ML-DSA-87 signing): no small stack can be made there")
@pytest.mark.parametrize("prefix, op", [("mldsa87", "sign"), ("falcon1024", "sign"), ("mldsa65", "keypair")])
def test_too_small_a_stack_raises_memory_error(prefix, op):
    # 64 KiB (above every interpreter's minimum thread stack: 3.14 asks for 52 KiB)
    # is below the need of each of these operations: refused, with the
    # family and the bytes needed in the message. Where the C library's own
    # minimum is larger (128 KiB on aarch64), that minimum is the smallest stack.
    smallest = max(64 * 1024, _thread_stack_min())
    rc, last, output = run_in_thread(prefix, [op], smallest)
    if smallest > 64 * 1024 and (rc, last) == (0, "ok"):
        pytest.skip(f"{prefix} {op} fits in this platform's smallest thread stack ({smallest} bytes)")
    found = NEED.search(output)
    assert (rc, last) == (0, "refused") and found, output
    assert found.group(1, 2) == (op, prefix)
    need = int(found.group(4))
    assert int(found.group(5)) < need
    # Across the boundary, in 16 KiB steps: each size either refuses or works, the
    # process never dies, and a stack a little above the need always works.
    seen = []
    for stack in range(max(need // PAGE * PAGE - 4 * PAGE, smallest), need + 24 * PAGE, 4 * PAGE):
        rc, last, output = run_in_thread(prefix, [op], stack)
        assert rc == 0 and last in ("ok", "refused"), f"{stack}: exit {rc}, output {output!r}"
        assert last == "refused" or NEED.search(output) is None
        seen.append(last)
    assert seen[0] == "refused" and seen[-1] == "ok", seen
    assert seen == sorted(seen, key=lambda v: v == "ok"), seen
