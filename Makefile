# make run   installs the dependencies, builds, and starts NORIX on an example
# make test  installs the dependencies, builds, and runs every test
# make test-threads  builds the library and the tests of its threaded code
#            with ThreadSanitizer (in build-tsan) and runs them
BUILD_DIR ?= build
TSAN_BUILD_DIR ?= build-tsan
SANITIZE ?= OFF
WERROR ?= OFF
JOBS ?= $(shell nproc)
EXAMPLE ?= data/examples/NaCl.cif

export CCACHE_BASEDIR := $(CURDIR)

.PHONY: all deps configure build test test-threads run bench clean

all: build

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DNORIX_SANITIZE=$(SANITIZE) -DNORIX_WERROR=$(WERROR)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Every test runs once. Under the sanitizers tests/gui/run-under-xvfb.sh
# repeats a GUI group only when its tests passed and the leak checker's own
# thread crashed as the program exited (doc/testing.md).
test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

test-threads: deps
	cmake -S . -B $(TSAN_BUILD_DIR) -G Ninja -DNORIX_TSAN=ON -DNORIX_GUI=OFF -DNORIX_BENCH=OFF \
	  -DNORIX_WERROR=$(WERROR)
	cmake --build $(TSAN_BUILD_DIR) -j $(JOBS)
	cd $(TSAN_BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

run: build
	$(BUILD_DIR)/bin/NORIX $(EXAMPLE)

bench: build
	for b in $(BUILD_DIR)/bench/*_bench; do $$b; done

clean:
	rm -rf $(BUILD_DIR) $(TSAN_BUILD_DIR)
