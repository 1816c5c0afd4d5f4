# The two commands of the project:
#   make run    install what is missing, build, start the program
#   make test   install what is missing, build, run the whole test suite
.PHONY: all deps build run test bench format clean

JOBS ?= $(shell nproc 2>/dev/null || echo 2)

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

run: build
	bash scripts/run-program.sh build/release

test: deps
	bash scripts/run-tests.sh

bench: build
	./build/release/bench/engine_bench

format:
	find src tests bench tools -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
