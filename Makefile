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
# Two more lanes that CI runs after those (as root; they install what they need):
#   make test-py314    the stable-ABI wheel built here, in a real CPython 3.14
#   make test-windows  64-bit Windows: mingw-w64 cross build, tests under wine
# and, with the aarch64 cross toolchain installed:
#   make test-aarch64-cpp  the C++ suite cross-built for Linux aarch64, run under qemu-user
PYTHON ?= python3
JOBS ?= 2
# The interpreter is not instrumented: the sanitizer runtime is preloaded, with
# libstdc++ so that C++ exceptions thrown by other extensions are intercepted.
ASAN_PRELOAD = $(shell gcc -print-file-name=libasan.so) $(shell gcc -print-file-name=libstdc++.so)

.PHONY: setup bench bench-readme test test-cpp test-python test-portable test-sanitize test-ct fuzz fuzz-build test-fuzz test-py314 test-windows test-aarch64-cpp wheel clean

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

# The C++ suite cross-built for Linux aarch64 (Debian's g++-aarch64-linux-gnu,
# libbearssl-dev:arm64, libgtest-dev:arm64) and run under qemu-user
# (qemu-user-static); no AVX2 kernels there, so every test runs once.
AARCH64_CPP_BUILD ?= build-aarch64
test-aarch64-cpp:
	cmake -S . -B $(AARCH64_CPP_BUILD) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake \
	  -DKV_TESTS=ON -DKV_MODULE=OFF
	cmake --build $(AARCH64_CPP_BUILD) -j$(JOBS)
	cd $(AARCH64_CPP_BUILD) && ctest -j$(JOBS) --output-on-failure --no-tests=error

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
	rm -rf build build-test build-asan build-ct build-portable build-fuzz build-wheel build-windows build-aarch64
