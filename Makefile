# make run   installs the dependencies, builds, and starts NORIX on an example
# make test  installs the dependencies, builds, and runs every test
BUILD_DIR ?= build
SANITIZE ?= OFF
JOBS ?= $(shell nproc)
EXAMPLE ?= data/examples/NaCl.cif

export CCACHE_BASEDIR := $(CURDIR)

.PHONY: all deps configure build test run bench clean

all: build

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DNORIX_SANITIZE=$(SANITIZE)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# A test that fails is run once more: under the sanitizers the leak checker's
# own thread now and then crashes while a finished GUI test program exits
# ("Tracer caught signal 11"); a test that really fails fails twice.
test: build
	cd $(BUILD_DIR) && ctest --output-on-failure --repeat until-pass:2 -j $(JOBS)

run: build
	$(BUILD_DIR)/bin/NORIX $(EXAMPLE)

bench: build
	for b in $(BUILD_DIR)/bench/*_bench; do $$b; done

clean:
	rm -rf $(BUILD_DIR)
