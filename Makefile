# make run    install what is missing, build tarkoBT (Release) and play examples/hello
# make test   build with clang, AddressSanitizer and UndefinedBehaviorSanitizer, then run ctest
# make tsan   build with ThreadSanitizer and run the threaded and GL tests
# make bench  build (Release) and run the benchmarks, then print each pair's ratio
#             against its goal
# make screens  build the tests (clang, ASan) and write a picture of every SDK screen at
#             375 x 667, 390 x 844, 667 x 375 and 844 x 390 points, scale 2, into
#             build/screens/, with index.html
# make sdk-servers  build (Release) and run the SDK's development servers for
#             examples/sdk-game, or for the bundle BUNDLE=DIR names (its ZUGameSDK.json says
#             where they listen; SCENARIO=FILE chooses the replies; Ctrl-C stops them)
# make sdk-demo  build (Release), start the development servers, play examples/sdk-game
#             (in a window on $DISPLAY, else its headless tour into build/sdk-demo/), stop them
# make fuzz   build the libFuzzer binaries (clang, AddressSanitizer and UBSan) and run
#             each for FUZZ_SECONDS (default 60)
GENERATOR := -G Ninja
JOBS ?= $(shell nproc)
CTEST_FLAGS := --output-on-failure -j $(JOBS) --timeout 600
FUZZ_SECONDS ?= 60

.PHONY: deps run test tsan bench fuzz screens sdk-servers sdk-demo build-sdk-demo build-release build-asan build-tsan build-fuzz clean

deps:
	@bash scripts/install-deps.sh

# Only the program and what it links: the tests and fuzzers are make test's.
build-release: deps
	cmake -S . -B build/release $(GENERATOR) -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release -j $(JOBS) --target tarkoBT

# clang: it compiles the tree in about 0.6 of GCC's time. Line tables are all the debug
# information the sanitizers' reports need (function, file and line of every frame).
build-asan: deps
	cmake -S . -B build/asan-clang $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
		-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only \
		-DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only -DOMSA_SANITIZE=address,undefined -DOMSA_WERROR=ON
	cmake --build build/asan-clang -j $(JOBS)

build-tsan: deps
	cmake -S . -B build/tsan $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOMSA_SANITIZE=thread
	cmake --build build/tsan -j $(JOBS)

# Coverage for libFuzzer reaches the whole engine: every library is built instrumented.
build-fuzz: deps
	cmake -S . -B build/fuzz $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
		-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link \
		-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link -DOMSA_SANITIZE=address,undefined -DOMSA_FUZZ=ON
	cmake --build build/fuzz -j $(JOBS) --target fuzzers

run: build-release
	./build/release/app/tarkoBT/tarkoBT --bundle examples/hello --seconds 3

SCENARIO ?= examples/sdk-game/scenarios/verified.json
BUNDLE ?= examples/sdk-game
build-sdk-demo: build-release
	cmake --build build/release -j $(JOBS) --target sdk-servers

sdk-servers: build-sdk-demo
	./build/release/tests/sdk-servers --bundle $(BUNDLE) --scenario $(SCENARIO)

sdk-demo: build-sdk-demo
	bash scripts/sdk-demo.sh $(CURDIR)/build/release $(abspath $(SCENARIO))

# intercept_tls_get_addr=0: this clang's runtime guesses a dynamic TLS block's bounds from
# a header older C libraries put before it. On this one the guess reads the allocator's own
# chunk header whenever a block starts 16 bytes into a page (about one run in a hundred of a GL
# program: Mesa's modules take such blocks), and the leak check at exit then scans from a
# made-up address and dies ("Tracer caught signal 11"). Blocks the guess cannot place are
# given no size and not scanned anyway, so the leak check loses nothing. Every program of
# the build also starts with it (cmake/AsanDefaultOptions.cpp), whoever runs it.
ASAN_OPTIONS_TEST := detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0

test: build-asan
	cd build/asan-clang && ASAN_OPTIONS=$(ASAN_OPTIONS_TEST) UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest $(CTEST_FLAGS)

# The GL binaries run without the deadlock detector: Mesa's EGL takes locks that its
# driver, which the tool does not follow, gives back, and the tool's table of locks held
# by one thread overflows (a failed check of the tool, not a report).
tsan: build-tsan
	cd build/tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tests/tsan.supp" \
		ctest $(CTEST_FLAGS) -L threads
	cd build/tsan && TSAN_OPTIONS="halt_on_error=1 detect_deadlocks=0 suppressions=$(CURDIR)/tests/tsan.supp" \
		ctest $(CTEST_FLAGS) -L gl

# The screen tour of the SDK tests (tests/sdk/ScreenTour_test.cpp), keeping its pictures. Its
# suites run through ctest, as make test runs them: with the environment ctest gives every
# test (the leak suppressions of the web engine's libraries, the null sound driver), side by
# side, each with time for its stops at every size.
screens: build-asan
	rm -rf build/screens
	cd build/asan-clang && OMSA_SCREENS_DIR=$(CURDIR)/build/screens \
		ASAN_OPTIONS=$(ASAN_OPTIONS_TEST) UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure --no-tests=error -j $(JOBS) --timeout 3600 -R 'ScreenTour'; \
		status=$$?; /usr/bin/python3 $(CURDIR)/scripts/screens-index.py $(CURDIR)/build/screens; exit $$status

fuzz: build-fuzz
	ASAN_OPTIONS=$(ASAN_OPTIONS_TEST) bash scripts/run-fuzzers.sh build/fuzz $(FUZZ_SECONDS)

bench: build-release
	@bash scripts/install-deps.sh --browser
	cmake --build build/release -j $(JOBS) --target benchmarks
	@for b in build/release/bench/*_bench; do echo "== $$b"; \
		$$b --benchmark_out=$$b.json --benchmark_out_format=json || exit 1; done
	@echo "== canvas arcs and text against their GL floor"
	@/usr/bin/python3 bench/canvas/run_paths_text_bench.py --build build/release --rounds 9 --no-browser \
		--json build/release/bench/paths_text.json
	@echo "== $$(build/release/bench/fault_cost)"
	@echo "== goals (load average $$(cut -d' ' -f1-3 /proc/loadavg))"
	@/usr/bin/python3 bench/goals.py build/release/bench/*_bench.json build/release/bench/paths_text.json

clean:
	rm -rf build
