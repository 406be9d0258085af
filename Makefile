# Front door: `make run` starts the server on stdio, `make test` runs every test.
# Both install what is missing first.

JOBS      ?= $(shell nproc)
BUILD     ?= build
CMAKE_GEN := -G Ninja
CTEST     := ctest --output-on-failure --no-tests=error -j $(JOBS)
# DROP_BUILDS=1 removes each sanitiser and fuzz build once its tests passed, so
# a machine with little disk holds only one of them at a time (CI sets it).
DROP_BUILDS ?=
drop = $(if $(DROP_BUILDS),rm -rf $(1),@true)
# CI's machine is thrown away with its build: line tables keep its reports
# readable and take a third less compile time than full debug information.
LINE_TABLES := -DQV_LINE_TABLES=$(if $(DROP_BUILDS),ON,OFF)

.PHONY: all deps configure build run test test-unit test-asan test-tsan test-fuzz clean format

all: build

deps:
	@scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(LINE_TABLES)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -x $(BUILD)/src/app/quorvale-php ]; then exec $(BUILD)/src/app/quorvale-php; \
	 else echo "The server executable is not built yet: see README.md" >&2; exit 1; fi

# Every test: the RelWithDebInfo build (unit, oracle, e2e), the unit tests under
# address + undefined-behaviour sanitisers, the concurrency tests under the
# thread sanitiser, and each fuzz target for a short fixed time. A sanitiser or
# fuzz build makes only the executables its stage runs.
test: test-unit test-asan test-tsan test-fuzz

test-unit: build
	cd $(BUILD) && $(CTEST)

test-asan: deps
	cmake -S . -B build-asan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_SANITIZE=address
	cmake --build build-asan -j $(JOBS) --target qv_unit_tests qv_concurrency_tests
	cd build-asan && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 $(CTEST) -L '^(unit|concurrency)$$'
	$(call drop,build-asan)

test-tsan: deps
	cmake -S . -B build-tsan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_SANITIZE=thread
	cmake --build build-tsan -j $(JOBS) --target qv_concurrency_tests
	cd build-tsan && TSAN_OPTIONS=halt_on_error=1 $(CTEST) -L concurrency
	$(call drop,build-tsan)

test-fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS) --target qv_fuzzers
	cd build-fuzz && $(CTEST) -L fuzz
	$(call drop,build-fuzz)

format:
	git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build build-asan build-tsan build-fuzz
