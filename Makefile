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

# Under the sanitizers a failed GUI test (label "gui") is run once more: the
# leak checker's own thread now and then crashes while a finished GUI test
# program exits ("Tracer caught signal 11"); a test that really fails fails
# twice. Every other test runs once.
test: build
ifeq ($(SANITIZE),ON)
	cd $(BUILD_DIR) && { ctest --output-on-failure -j $(JOBS) -LE '^gui$$'; a=$$?; \
	  ctest --output-on-failure -j $(JOBS) -L '^gui$$' --repeat until-pass:2; b=$$?; \
	  test $$a -eq 0 && test $$b -eq 0; }
else
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)
endif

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
