# make run    - news server with demo content and the ticker under Wine against it
# make test   - every test: native (plain and ASan/UBSan), Win32 layer under Wine, end to end
# make build  - native and Wine builds
# make bench  - benchmarks (not part of test)
# make fuzz   - fuzz targets, FUZZ_SECONDS each (not part of test)
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60

.PHONY: setup build native asan wine test run bench fuzz clean

setup:
	@bash scripts/setup.sh

native: setup
	@cmake -S . -B build/native -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@$(MAKE) --no-print-directory -C build/native -j$(JOBS)

asan: setup
	@cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DMARQUELLA_SANITIZE=ON >/dev/null
	@$(MAKE) --no-print-directory -C build/asan -j$(JOBS) marquella_tests marquella_server_tests marquella-tool

wine: setup
	@cmake -S . -B build/wine -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-winegcc.cmake >/dev/null
	@$(MAKE) --no-print-directory -C build/wine -j$(JOBS)

build: native wine

test: setup
	@bash scripts/run-tests.sh

run: build
	@bash scripts/run-demo.sh

bench: build
	@bash scripts/run-bench.sh

fuzz: setup
	@bash scripts/run-fuzz.sh $(FUZZ_SECONDS)

clean:
	rm -rf build
