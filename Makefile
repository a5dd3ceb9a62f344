# The README's two commands:
#   make bench   set up, then run the main job (kelvarin bench --compare)
#   make test    set up, then run every test: C++ and Python, then both again
#                under AddressSanitizer + UndefinedBehaviorSanitizer, and the
#                constant-time checks under valgrind; the C++ suites and the
#                valgrind checks run on both kernel paths (AVX2 and portable),
#                the Python suite once more against a build with only the
#                portable kernels (-DKV_PORTABLE=ON)
PYTHON ?= python3
JOBS ?= 2
# The interpreter is not instrumented: the sanitizer runtime is preloaded, with
# libstdc++ so that C++ exceptions thrown by other extensions are intercepted.
ASAN_PRELOAD = $(shell gcc -print-file-name=libasan.so) $(shell gcc -print-file-name=libstdc++.so)

.PHONY: setup bench test test-cpp test-python test-portable test-sanitize test-ct clean

setup:
	PYTHON=$(PYTHON) bash tools/setup.sh

bench: setup
	kelvarin bench --compare --plot bench.png

test: setup test-cpp test-python test-portable test-sanitize test-ct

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

clean:
	rm -rf build build-test build-asan build-ct build-portable
