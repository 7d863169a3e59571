# The two commands of the README:
#   make demo   builds and runs the showcase
#   make test   builds and runs every test
# Both install the Debian packages the build needs when some are missing.

BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

# Debian packages the build and the tests use.
PACKAGES = build-essential cmake ninja-build libgtest-dev libgmock-dev libbenchmark-dev \
	libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-liberation2 libpng-dev libjpeg62-turbo-dev \
	libpixman-1-dev bison libxml2-utils libcurl4-openssl-dev openssl python3 \
	libx11-dev libxtst-dev xvfb pkgconf locales-all tzdata
# Peers that only the benchmarks run.
BENCH_PACKAGES = libpango1.0-dev libspng-dev liblz4-dev zlib1g-dev lz4 gzip grep curl unrtf
# The compiler and libFuzzer runtime of the fuzz targets (make fuzz).
FUZZ_PACKAGES = clang-16 libclang-rt-16-dev

.PHONY: all deps bench-deps fuzz-deps install-packages configure build demo test bench sanitize tsan fuzz clean

all: build

deps:
	@$(MAKE) --no-print-directory install-packages LIST="$(PACKAGES)"

bench-deps:
	@$(MAKE) --no-print-directory install-packages LIST="$(BENCH_PACKAGES)"

fuzz-deps:
	@$(MAKE) --no-print-directory install-packages LIST="$(FUZZ_PACKAGES)"

install-packages:
	@missing=""; for p in $(LIST); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  if [ "$$(id -u)" = 0 ]; then SUDO=""; else SUDO="sudo"; fi; \
	  $$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing; \
	fi

configure: deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	$(BUILD)/bin/vyx_showcase

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 600

bench: bench-deps build
	@table=$(abspath $(BUILD))/bench-ratios.tsv; rm -f $$table; \
	for b in $(BUILD)/bin/bench_*; do [ -x "$$b" ] && VYX_BENCH_TABLE=$$table $$b; done; \
	sh bench/print_ratios.sh $$table

# The same tests under the address and undefined-behaviour sanitizers.
sanitize:
	$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DVYX_SANITIZE=ON -DVYX_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug"

# The areas that run threads, under the thread sanitizer (suppressions in tests/tsan.supp).
TSAN_BUILD ?= build-tsan
TSAN_AREAS = rtl controls win internet
empty :=
space := $(empty) $(empty)
tsan: deps
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DVYX_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_C_FLAGS=-fsanitize=thread \
	  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread $(CMAKE_FLAGS)
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(addprefix test_,$(TSAN_AREAS))
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tests/tsan.supp $(TSAN_OPTIONS)" \
	  ctest --test-dir $(TSAN_BUILD) -L '^($(subst $(space),|,$(TSAN_AREAS)))$$' --output-on-failure -j $(JOBS) --timeout 600

# Every fuzz target for FUZZ_SECONDS each (clang's libFuzzer with the address and undefined-behaviour
# sanitizers); fails on any finding and prints the input it saved.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 4
fuzz: deps fuzz-deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 \
	  -DVYX_FUZZ=ON -DVYX_BUILD_TESTS=OFF -DVYX_BUILD_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_all
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(FUZZ_JOBS) fuzz/run $(FUZZ_BUILD)

clean:
	rm -rf $(BUILD) build-asan $(TSAN_BUILD) $(FUZZ_BUILD)
