# Velmora: the two everyday commands are `make run` and `make test`.
#   make run                     the console on three emulated devices
#   make run PORT=/dev/ttyUSB0   the console on real hardware
#   make test                    install missing packages, build, run every test
#   make test-sanitizers         the suite under ASan+UBSan, the link engine under TSan
#   make bench                   the benchmarks, with their figures
#   make package                 the Debian package, ./velmora_VERSION_ARCH.deb
#   make screenshots             the pictures in docs/images, at 100 % and 200 %
#   make fuzz                    build the libFuzzer targets with clang, run each FUZZ_SECONDS

BUILD      ?= build
GENERATOR  ?= Ninja
JOBS       ?= $(shell nproc)
PORT       ?=
FUZZ_SECONDS ?= 5
FUZZERS    := fuzz_reply_search fuzz_profile fuzz_layout fuzz_skin_archive

.PHONY: all deps configure build run test test-asan test-tsan test-sanitizers bench package screenshots fuzz clean

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run.sh $(BUILD) $(PORT)

screenshots: build
	@scripts/screenshots.sh $(BUILD) docs/images

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: deps
	@cmake -S . -B build-asan -G $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=address >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp ctest --output-on-failure -j $(JOBS)

# ThreadSanitizer covers the link engine and what runs its threads.
test-tsan: deps
	@cmake -S . -B build-tsan -G $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=thread -DVELMORA_GUI=OFF >/dev/null
	@cmake --build build-tsan -j $(JOBS) --target velmora_tsan_tests
	@cd build-tsan && ctest --output-on-failure -j $(JOBS) -L tsan

test-sanitizers: test-asan test-tsan

bench: build
	@scripts/bench.sh $(BUILD)

# Packs what the build made (cpack works in $(BUILD)/package, never in the tests'
# way); the .deb lands here, ready for `sudo apt install ./velmora_*.deb`.
package: build
	@rm -f $(BUILD)/package/velmora_*.deb
	@cpack -G DEB --config $(BUILD)/CPackConfig.cmake -B $(BUILD)/package >/dev/null
	@cp $(BUILD)/package/velmora_*.deb .
	@ls -l velmora_*.deb

# Only the fuzz targets are built (a few files each); each runs over a
# copy of its committed seed corpus, so new inputs never land in the repository.
fuzz: deps
	@CXX=clang++ cmake -S . -B build-fuzz -G $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_FUZZ=ON -DVELMORA_GUI=OFF >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target velmora_fuzzers
	@for f in $(FUZZERS); do \
	  rm -rf build-fuzz/corpus/$$f && mkdir -p build-fuzz/corpus/$$f && \
	  build-fuzz/fuzz/$$f -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    build-fuzz/corpus/$$f fuzz/corpus/$${f#fuzz_} >build-fuzz/$$f.log 2>&1; status=$$?; \
	  echo "$$f: $$(grep -o 'stat::number_of_executed_units: *[0-9]*' build-fuzz/$$f.log)"; \
	  [ $$status -eq 0 ] || { tail -n 40 build-fuzz/$$f.log; exit 1; }; \
	done

clean:
	rm -rf build build-asan build-tsan build-fuzz
