# The README's two commands:
#   make bench   set up, then run the main job (kelvarin bench --compare): the
#                table, bench.json and bench.png; `make bench-readme` then writes
#                the README's performance block from bench.json
#   make test    set up, then run every test: C++ and Python, then both again
#                under AddressSanitizer + UndefinedBehaviorSanitizer, and the
#                constant-time checks under valgrind; the C++ suites and the
#                valgrind checks run on both kernel paths (AVX2 and portable),
#                the Python suite once more against a build with only the
#                portable kernels (-DKV_PORTABLE=ON); and a short fuzzing pass
# More lanes that CI runs after those (as root; they install what they need):
#   make test-py314    the stable-ABI wheel built here, in a real CPython 3.14
#   make test-windows  64-bit Windows: mingw-w64 cross build, tests under wine
#   make dist          the sdist and the wheels (Linux x86-64 and aarch64
#                      manylinux, win_amd64) into dist/
#   make test-wheels   each Linux wheel of dist/ installed into a clean
#                      interpreter of its architecture, the smoke suite there;
#                      and the stack-residue test cross-built for aarch64
# And one that CI does not run:
#   make test-aarch64  Linux aarch64 under qemu-user: the whole Python suite on
#                      the aarch64 wheel, and the C++ suite cross-built
PYTHON ?= python3
JOBS ?= 2
# The interpreter is not instrumented: the sanitizer runtime is preloaded, with
# libstdc++ so that C++ exceptions thrown by other extensions are intercepted.
ASAN_PRELOAD = $(shell gcc -print-file-name=libasan.so) $(shell gcc -print-file-name=libstdc++.so)

.PHONY: setup bench bench-readme test test-cpp test-python test-portable test-sanitize test-ct fuzz fuzz-build test-fuzz test-py314 test-windows wheel dist test-wheels test-aarch64 test-aarch64-cpp test-aarch64-residue clean

setup:
	PYTHON=$(PYTHON) bash tools/setup.sh

bench: setup
	kelvarin bench --compare --json bench.json --plot bench.png

bench-readme: bench
	$(PYTHON) tools/bench_readme.py bench.json

test: setup test-cpp test-python test-portable test-sanitize test-ct test-fuzz

test-cpp:
	cmake -S . -B build-test -G Ninja -DKV_TESTS=ON -DKV_MODULE=OFF
	cmake --build build-test -j$(JOBS)
	cd build-test && ctest -j$(JOBS) --output-on-failure --no-tests=error

# Against the installed package (the source tree holds no importable module).
test-python:
	$(PYTHON) -m pytest -p no:cacheprovider tests/python

# The Python suite against a module built with only the portable kernels.
test-portable:
	cmake -S . -B build-portable -G Ninja -DKV_PORTABLE=ON -DPython_EXECUTABLE=$(PYTHON)
	cmake --build build-portable -j$(JOBS)
	PYTHONPATH=$(CURDIR)/build-portable:$(CURDIR)/python $(PYTHON) -m pytest -p no:cacheprovider tests/python

test-sanitize:
	cmake -S . -B build-asan -G Ninja -DKV_TESTS=ON -DKV_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build-asan -j$(JOBS)
	cd build-asan && KV_SANITIZED=1 ctest -j$(JOBS) --output-on-failure --no-tests=error
	KV_SANITIZED=1 PYTHONPATH=$(CURDIR)/build-asan:$(CURDIR)/python \
	  LD_PRELOAD="$(ASAN_PRELOAD)" ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  $(PYTHON) -m pytest -p no:cacheprovider tests/python

# Secrets marked for valgrind: key generation and signing must not branch on them
# or index memory with them; each harness's self-test must be caught.
test-ct:
	cmake -S . -B build-ct -G Ninja -DKV_TESTS=ON -DKV_MODULE=OFF -DKV_CTGRIND=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build-ct -j$(JOBS) --target ct_tests
	cd build-ct && ctest -j$(JOBS) --output-on-failure --no-tests=error -R _valgrind

# The stable-ABI wheel (cp311-abi3) that serves every CPython from 3.11 on.
wheel:
	rm -rf build-wheel
	$(PYTHON) -m pip wheel -q --disable-pip-version-check --no-deps -w build-wheel .

# That very wheel, installed into CPython 3.14 (a cached Debian unstable tree),
# passes the whole Python suite.
test-py314: wheel
	PYTHON=$(PYTHON) bash tools/lanes/py314.sh build-wheel/kelvarin-*-cp311-abi3-*.whl

# Cross-built for Windows (C++ tests, kelvarin.pyd in a win_amd64 wheel), run
# under wine in the official Windows CPython (tools/lanes/windows.sh).
test-windows:
	PYTHON=$(PYTHON) JOBS=$(JOBS) bash tools/lanes/windows.sh build-windows

# The distributions (tools/lanes/dist.sh): the sdist, and from it the Linux
# x86-64 and aarch64 (cross-built, portable kernels) wheels, tagged by
# auditwheel with the lowest manylinux policy they meet, nothing grafted; the
# win_amd64 wheel of the Windows lane (which runs when that wheel is stale).
dist:
	PYTHON=$(PYTHON) bash tools/lanes/dist.sh dist

# Each Linux wheel of dist/ installed with pip into a clean interpreter of its
# architecture, from outside the source tree: a fresh venv here, and one of
# Debian 12's arm64 CPython under qemu-user; there `pytest -m smoke` (the
# surface, every family's round trip and known answers) must pass.
test-wheels:
	PYTHON=$(PYTHON) bash tools/lanes/wheels.sh dist
	$(MAKE) test-aarch64-residue

# Linux aarch64 under qemu-user (tools/lanes/aarch64.sh): a fresh aarch64
# wheel and the whole Python suite on it, then the C++ suite cross-built with
# cmake/toolchains/aarch64-linux-gnu.cmake and run by ctest through qemu.
test-aarch64:
	PYTHON=$(PYTHON) bash tools/lanes/dist.sh build-aarch64/dist aarch64
	bash tools/lanes/aarch64.sh python build-aarch64/dist/kelvarin-*-manylinux_*_aarch64.whl full
	$(MAKE) test-aarch64-cpp

# The C++ suite alone, cross-built for Linux aarch64 and run under qemu-user; no
# AVX2 kernels there, so every test runs once. test-aarch64-residue: only the
# stack-residue test (what CI runs of it, see test-wheels).
AARCH64_CPP_BUILD ?= build-aarch64/cpp
test-aarch64-cpp:
	JOBS=$(JOBS) bash tools/lanes/aarch64.sh cpp $(AARCH64_CPP_BUILD)
test-aarch64-residue:
	JOBS=$(JOBS) bash tools/lanes/aarch64.sh cpp $(AARCH64_CPP_BUILD) test_stack_residue

# libFuzzer targets (fuzz/), built with clang under AddressSanitizer + UBSan:
# verification and signing of every family, and the key and signature
# decoders. Seeds come from tests/vectors; the corpora grow in build-fuzz/.
# `make fuzz` runs each target for FUZZ_SECONDS; `make test` runs a short pass.
FUZZ_TARGETS = fuzz_verify fuzz_sign fuzz_decode
FUZZ_SECONDS ?= 600
FUZZ_FLAGS = -timeout=60 -rss_limit_mb=2048 -max_len=12000 -print_final_stats=1

fuzz-build:
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DKV_FUZZ=ON -DKV_MODULE=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build-fuzz -j$(JOBS)
	$(PYTHON) tools/fuzz_seeds.py build-fuzz/seeds

fuzz: fuzz-build
	cd build-fuzz && for t in $(FUZZ_TARGETS); do \
	  mkdir -p corpus/$$t && \
	  ./fuzz/$$t $(FUZZ_FLAGS) -max_total_time=$(FUZZ_SECONDS) -artifact_prefix=$$t- corpus/$$t seeds/$$t || exit 1; \
	done

test-fuzz:
	$(MAKE) fuzz FUZZ_SECONDS=40

clean:
	rm -rf build build-test build-asan build-ct build-portable build-fuzz build-wheel build-windows build-aarch64 dist
