# The two commands a newcomer needs: `make run` and `make test`. See README.md.
BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
FUZZ_SECONDS ?= 15

# ccache, when the machine has it, makes rebuilds in several checkouts cheap; nothing needs it.
CCACHE := $(if $(shell command -v ccache),-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CMAKE_GEN = cmake -G Ninja -Wno-dev $(CCACHE)

.PHONY: all bootstrap build run test bench sanitize tsan fuzz package clean

all: build

bootstrap:
	@scripts/bootstrap.sh

$(BUILD)/build.ninja:
	$(CMAKE_GEN) -S . -B $(BUILD)

build: bootstrap $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# Only what the run needs: the window (with its simulated devices) and quillonctl, which plugs
# and unplugs them; no tests or benchmarks.
run: bootstrap $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target quillon quillonctl
	@scripts/run.sh $(BUILD)

test: build
	scripts/test.sh $(BUILD)
	@if scripts/have-fuzzer.sh; then $(MAKE) --no-print-directory fuzz; \
	 else echo "fuzz: clang's fuzzer runtime not found, fuzz targets skipped"; fi

bench: bootstrap $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)
	@scripts/bench.sh $(BUILD)

# Unit tests again with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: bootstrap
	$(CMAKE_GEN) -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUILLON_SANITIZE=ON -DQUILLON_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest -L unit --output-on-failure -j $(JOBS)

# Threading tests with ThreadSanitizer.
tsan: bootstrap
	$(CMAKE_GEN) -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUILLON_TSAN=ON -DQUILLON_BENCH=OFF
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	cd $(TSAN_BUILD) && ctest -L threads --output-on-failure -j $(JOBS)

fuzz: bootstrap
	CC=clang CXX=clang++ $(CMAKE_GEN) -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUILLON_FUZZ=ON -DQUILLON_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_all
	@scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The Debian packages, built from a clean copy of the tree, into $(BUILD)/packages/.
package:
	@scripts/package.sh $(BUILD)/packages

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
