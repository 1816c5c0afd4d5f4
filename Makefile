# The two commands of the project:
#   make run    install what is missing to build and run, build, start the program
#   make test   install that and the test tools, build, run the whole test suite
.PHONY: all deps package-deps test-deps build program run test bench web web-bench package format clean

JOBS ?= $(shell nproc 2>/dev/null || echo 2)

all: build

# What building and running the program need.
deps:
	@bash scripts/install-deps.sh

# That, plus the tools that make the Debian package.
package-deps:
	@bash scripts/install-deps.sh --package

# That, plus the tools of the test suite and the benchmarks.
test-deps:
	@bash scripts/install-deps.sh --test

# The program and its commands alone (build/program).
program: deps
	cmake --preset program
	cmake --build --preset program -j $(JOBS)

# Everything, tests and benchmarks included (build/release).
build: test-deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

run: program
	bash scripts/run-program.sh build/program

test: test-deps
	bash scripts/run-tests.sh

# Every benchmark: the engine, the batch simulator, the estimator and the window.
bench: build
	./build/release/bench/engine_bench
	./build/release/bench/batch_bench
	./build/release/bench/estimate_bench
	./build/release/bench/app_bench

# The web edition: a static site in build/web/site (installs its toolchain).
web:
	@bash scripts/install-deps.sh --web
	bash scripts/build-web.sh

# The web edition's spins per second beside the native programs'.
web-bench: build web
	npm ci --no-audit --no-fund
	node bench/web_bench.mjs

# The Debian package, from the program's own tree (no tests, no benchmarks):
# build/program/package/zqsim_*.deb. Its maintainer comes from DEBFULLNAME
# and DEBEMAIL (or ZQ_PACKAGE_MAINTAINER). `make test` builds and checks the
# package from the release tree too.
package: package-deps
	cmake --preset program $(if $(ZQ_PACKAGE_MAINTAINER),"-DZQ_PACKAGE_MAINTAINER=$(ZQ_PACKAGE_MAINTAINER)")
	cmake --build --preset program -j $(JOBS)
	cd build/program && cpack -G DEB -B package

format:
	find src tests bench tools -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
