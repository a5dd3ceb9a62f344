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

CHILD = r"""
import sys, threading
import kelvarin

prefix, op, stack = sys.argv[1], sys.argv[2], int(sys.argv[3])
keypair = getattr(kelvarin, prefix + "_keypair")
sign = getattr(kelvarin, prefix + "_sign")
verify = getattr(kelvarin, prefix + "_verify")
msg = b"thread stack"
pk, sk = keypair()
sig = sign(msg, sk)
out = []

def run():
    if op == "keypair":
        p, s = keypair()
        out.append(verify(sign(msg, s), msg, p))
    elif op == "sign":
        out.append(verify(sign(msg, sk), msg, pk))
    else:
        out.append(verify(sig, msg, pk) and not verify(sig, msg + b"!", pk))

threading.stack_size(stack)
t = threading.Thread(target=run)
t.start()
t.join()
print("ok" if out == [True] else "failed")
"""


def run_in_thread(prefix, op, stack):
    proc = subprocess.run([sys.executable, "-c", CHILD, prefix, op, str(stack)], capture_output=True, text=True,
                          timeout=600)
    return proc.returncode, proc.stdout.strip(), proc.stderr.strip()


@pytest.mark.skipif(SANITIZED, reason="AddressSanitizer enlarges stack frames; the figures hold for the normal build")
@pytest.mark.parametrize("op", ["keypair", "sign", "verify"])
@pytest.mark.parametrize("prefix", ALL)
def test_operation_in_192k_thread(prefix, op):
    rc, out, err = run_in_thread(prefix, op, STACK)
    assert (rc, out) == (0, "ok"), f"{prefix} {op}: exit {rc}, stdout {out!r}, stderr {err[-500:]!r}"


@pytest.mark.skipif(SANITIZED, reason="AddressSanitizer enlarges stack frames; the figures hold for the normal build")
def test_too_small_a_stack_is_detected():
    # The harness can fail: 64 KiB is too little for Falcon-1024 key generation.
    rc, out, _ = run_in_thread("falcon1024", "keypair", 64 * 1024)
    assert (rc, out) != (0, "ok")
