# Entry points for people and scripts. Everything builds into build/;
# the production's assets are generated into data/.
BUILD ?= build
JOBS  ?= $(shell nproc)
MAKEFLAGS += --no-print-directory
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# CI (CI=true, as .ci/run sets it) builds with warnings as errors: the
# main, sanitizer (GCC) and fuzz (clang) builds alike.
WERROR := -DQUILLON_WERROR=$(if $(filter true,$(CI)),ON,OFF)
# Compiles go through ccache where it is installed; paths under the checkout
# are hashed relative to it, and the build folder's own path is left out of
# the hash (it only names where debug information was made), so every clone
# and worktree shares the cache.
ifneq ($(shell command -v ccache 2>/dev/null),)
export CMAKE_C_COMPILER_LAUNCHER := ccache
export CMAKE_CXX_COMPILER_LAUNCHER := ccache
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
endif

.PHONY: deps build data run test sanitize fuzz fuzz-ci fuzz-long bench install package windows test-windows clean

deps:
	@./tools/install-deps.sh

build:
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) $(WERROR) >/dev/null
	@cmake --build $(BUILD) -j$(JOBS)

# The assets are generated from source (tools/datagen); they are made again
# only when one is missing or the generator changed, and even then a file a
# maker edited is kept (the generator says which; `quillon-datagen --force
# data` replaces them too). An edit alone never reruns the generator. The
# list of files is the script's, asked of the generator once it is built
# (hence "=": the sub-make below expands it after the build).
DATA_FILES = $(addprefix data/,$(shell ./$(BUILD)/quillon-datagen --list 2>/dev/null))
MISSING_DATA = $(filter-out $(wildcard $(DATA_FILES)),$(DATA_FILES))

data: build
	@$(MAKE) --no-print-directory data/.stamp

data/.stamp: $(BUILD)/quillon-datagen $(MISSING_DATA)
	./$(BUILD)/quillon-datagen data
	@touch $@

# A missing asset counts as changed, which remakes the stamp.
$(DATA_FILES):

# The asset check lists every file the production reads; what is missing
# or broken is said before the production starts (and plays without it).
# Where no display can be opened, the production is rendered to quillon.mp4.
run: deps build data
	@./$(BUILD)/quillon-assets check . || \
	  echo "make run: files MISSING or BROKEN (listed above): the production starts without them, but not without the music"
	@if ./tools/capture/display-available.sh; then \
	  echo ./$(BUILD)/quillon; ./$(BUILD)/quillon; \
	else \
	  why=$$(./tools/capture/display-available.sh -v 2>&1); \
	  echo "make run: no display can be opened here ($$why):"; \
	  echo "make run: rendering the whole production with its music to quillon.mp4 (30 fps, 800x600) instead"; \
	  echo ./$(BUILD)/quillon-capture --fps 30 --size 800x600 -o quillon.mp4; \
	  ./$(BUILD)/quillon-capture --fps 30 --size 800x600 -o quillon.mp4; \
	fi

test: deps build data
	cd $(BUILD) && ctest --output-on-failure --timeout 900 -j$(JOBS)

# The unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQUILLON_SANITIZE=ON $(WERROR) >/dev/null
	@cmake --build build-asan -j$(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j$(JOBS) -E '^e2e\.'

# Every asset reader's fuzz target under ASan and UBSan, from our own seeds
# and the kept ones (fuzz/seeds), for FUZZ_SECONDS each (fuzz-ci: a short
# run). fuzz-long runs 10 minutes a target with inputs up to 1 MB and fails
# on any input that takes over a second, so costs that grow faster than the
# input show up; what reaches new code is kept in fuzz/seeds.
FUZZ_SECONDS ?= 60
FUZZ_MAX_LEN ?= 65536
FUZZ_TIMEOUT ?= 10
FUZZ_KEEP ?= 0
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_FUZZ=ON \
	  -DQUILLON_SANITIZE=ON $(WERROR) >/dev/null
	@cmake --build build-fuzz -j$(JOBS) --target quillon-fuzz
	./fuzz/run.sh build-fuzz $(FUZZ_SECONDS) $(FUZZ_MAX_LEN) $(FUZZ_TIMEOUT) $(FUZZ_KEEP)

fuzz-ci:
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=20

fuzz-long:
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=600 FUZZ_MAX_LEN=1048576 FUZZ_TIMEOUT=1 FUZZ_KEEP=1

# The benchmarks (bench/): frame time per part, the rasterizer's limits
# against each part's pixels, start-up and peak memory, what hostile files
# cost the readers, going straight to a time, the studio's memory over
# saves. They print figures; nothing
# fails on a slow machine.
bench: deps build data
	./$(BUILD)/bench/frames
	./$(BUILD)/bench/limit
	./$(BUILD)/bench/load
	./$(BUILD)/bench/hostile
	./$(BUILD)/bench/seek
	./$(BUILD)/bench/reload

# The player, its tools, the production and the menu entry under PREFIX
# (default /usr/local); the player finds the production from its own place.
PREFIX ?= /usr/local
install: build data
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package, build/quillon_<version>_<arch>.deb, from this build.
package: deps build data
	@cd $(BUILD) && cpack -G DEB
	@ls $(BUILD)/quillon_*.deb

# The Windows programs, cross-built with mingw-w64 on libraries built from
# Debian's own sources (cached in ~/.cache/quillon/windows, so only the first
# run builds them), packed with the production into
# $(BUILD)/windows/quillon-win64.zip. tools/windows/ says how.
windows: deps build data
	@./tools/windows/build.sh $(BUILD)/windows $(JOBS)

# The Windows programs under Wine, each test in a Wine prefix of its own on
# an X server of its own: the same frames as the Linux build, the setup
# dialog and the registry, the studio and the asset check.
test-windows: windows
	cd $(BUILD)/windows && ctest --output-on-failure --timeout 900 -j$(JOBS)

clean:
	rm -rf $(BUILD) build-asan
