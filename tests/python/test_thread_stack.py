"""Every operation of every family succeeds in a thread with a 192 KiB stack.

Each operation runs in a child interpreter (a stack overflow kills the process
with a signal, so it must not take the test session with it), inside a thread
started after threading.stack_size(192 KiB). The operations' own stack use is
measured in C++ (tests/cpp/common/test_stack.cpp); this test checks what a
caller sees, interpreter frames included.
"""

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
import sys, threading
import kelvarin

prefix, stack, ops = sys.argv[1], int(sys.argv[2]), sys.argv[3].split(",")
keypair = getattr(kelvarin, prefix + "_keypair")
sign = getattr(kelvarin, prefix + "_sign")
verify = getattr(kelvarin, prefix + "_verify")
msg = b"thread stack"
threading.stack_size(stack)

def call(op, f, *args):
    if op not in ops:
        return f(*args)
    out = []
    t = threading.Thread(target=lambda: out.append(f(*args)))
    t.start()
    t.join()
    print(op, "returned" if out else "raised", flush=True)
    return out[0] if out else None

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


@pytest.mark.skipif(SANITIZED, reason="AddressSanitizer enlarges stack frames; the figures hold for the normal build")
@pytest.mark.skipif(sys.platform == "win32", reason="on Windows threading.stack_size() sets the size committed at "
                    "start, not a limit: the thread's stack still grows to the executable's reserve")
def test_too_small_a_stack_is_detected():
    # The harness can fail: 64 KiB is too little for ML-DSA-87 signing (about 121 KB).
    rc, last, _ = run_in_thread("mldsa87", ["sign"], 64 * 1024)
    assert (rc, last) != (0, "ok")
