# Entry points; the real build is CMake. See README.md.
JOBS ?= $(shell nproc)
TEST_DIR := build/test
REL_DIR  := build/release

.PHONY: deps test run bench build-test build-release clean

deps:
	@bash scripts/install-deps.sh

build-test: deps
	@cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKARVEN_SANITIZE=ON -DKARVEN_WERROR=ON >/dev/null
	@cmake --build $(TEST_DIR) -j $(JOBS)

test: build-test
	@cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)

build-release: deps
	@# Tests run in the test build only; the optimised build makes the programs, tools and benchmarks.
	@cmake -S . -B $(REL_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKARVEN_TESTS=OFF >/dev/null
	@cmake --build $(REL_DIR) -j $(JOBS)

# The main job needs only the runner, so that nothing else it does not use can keep it from running.
run: deps
	@cmake -S . -B $(REL_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKARVEN_TESTS=OFF >/dev/null
	@cmake --build $(REL_DIR) -j $(JOBS) --target karven_run
	@bash scripts/run-main.sh $(REL_DIR)

bench: build-release
	@for b in $(REL_DIR)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf build
