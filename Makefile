# Entry points; the real build is CMake. See README.md.
JOBS ?= $(shell nproc)
TEST_DIR := build/test
REL_DIR  := build/release
# make run, make test and make bench share the optimised tree: one configures and builds it at a time (the
# others wait, at most an hour), so that two started together do not break each other's build.
REL_LOCK = mkdir -p $(dir $(REL_DIR)) && flock -w 3600 $(REL_DIR).lock

.PHONY: deps test test-quick run run-generator bench build-test build-release build-release-tools clean

deps:
	@bash scripts/install-deps.sh

# The sanitizer tree: libraries, tests, the programs and the tools (target karven_test_all; no benchmarks). Clang
# compiles it: the test sources at -O0 with the sanitizers take it half the time GCC takes. GCC builds the
# optimised tree.
TEST_CXX ?= clang++
build-test: deps
	@cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKARVEN_SANITIZE=ON -DKARVEN_WERROR=ON \
	  -DCMAKE_CXX_COMPILER=$(TEST_CXX) -DKARVEN_BENCH=OFF -DKARVEN_RELEASE_DIR=$(abspath $(REL_DIR)) >/dev/null
	@cmake --build $(TEST_DIR) -j $(JOBS) --target karven_test_all

# The optimised tree, configured as build-release does; only the programs the whole-run oracle tests call.
build-release-tools: deps
	@$(REL_LOCK) sh -c 'cmake -S . -B $(REL_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKARVEN_TESTS=OFF \
	  -DKARVEN_WERROR=ON >/dev/null && cmake --build $(REL_DIR) -j $(JOBS) --target karven_tools'

# Every test: unit tests under ASan and UBSan, whole-run oracles on the optimised programs, end-to-end runs of the
# sanitizer build and the fuzz corpora.
test: build-release-tools build-test
	@cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)

# The unit tests only, for the edit-compile loop.
test-quick: build-test
	@cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS) -L '^unit$$'

# Tests run in the test build only; the optimised build makes the programs, tools and benchmarks.
build-release: deps
	@$(REL_LOCK) sh -c 'cmake -S . -B $(REL_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKARVEN_TESTS=OFF \
	  -DKARVEN_WERROR=ON -DKARVEN_BENCH=ON >/dev/null && cmake --build $(REL_DIR) -j $(JOBS)'

# The main job: the optimised programs in the staged installation tree, then one real spectrum through the whole
# structure elucidation, and the workbench on it (scripts/run-main.sh).
run: deps
	@$(REL_LOCK) sh -c 'cmake -S . -B $(REL_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKARVEN_TESTS=OFF \
	  -DKARVEN_WERROR=ON >/dev/null && cmake --build $(REL_DIR) -j $(JOBS) --target karven_programs expert_run'
	@bash scripts/run-main.sh $(REL_DIR)

# The structure generator alone on the sample input.
run-generator: deps
	@$(REL_LOCK) sh -c 'cmake -S . -B $(REL_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKARVEN_TESTS=OFF \
	  -DKARVEN_WERROR=ON >/dev/null && cmake --build $(REL_DIR) -j $(JOBS) --target karven_run'
	@bash scripts/run-generator.sh $(REL_DIR)

bench: build-release
	@for b in $(REL_DIR)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf build
