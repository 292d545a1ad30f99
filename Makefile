# Orvanto: the two commands a player or developer needs.
#   make run    install what is missing, build the game and its data, play
#   make check  the same set-up, then every test (unit, data, sanitizers, window)
#   make package  the Debian package, build/orvanto_VERSION_ARCH.deb
BUILD   ?= build
ASAN    ?= build-asan
FUZZ    ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZERS = fuzz_world_binary fuzz_world_text fuzz_world_load fuzz_settings fuzz_saves fuzz_high_scores fuzz_replay fuzz_picture
JOBS    ?= $(shell nproc)
CMAKE   ?= cmake

.PHONY: all run check setup build data asan bench fuzz clean package

all: build

setup:
	@bash scripts/setup.sh

$(BUILD)/CMakeCache.txt: | setup
	$(CMAKE) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: setup $(BUILD)/CMakeCache.txt
	$(CMAKE) --build $(BUILD) -j $(JOBS)

package: build
	cd $(BUILD) && cpack -G DEB

run: build
	cd $(BUILD)/game && ./orvanto

$(ASAN)/CMakeCache.txt: | setup
	$(CMAKE) -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DORVANTO_SANITIZE=ON -DORVANTO_WERROR=ON -DORVANTO_DATA=OFF

asan: setup $(ASAN)/CMakeCache.txt
	$(CMAKE) --build $(ASAN) -j $(JOBS)

check: build asan
	bash scripts/check-sdl-includes.sh
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN) && ORVANTO_GAME_DIR=$(abspath $(BUILD))/game ctest --output-on-failure -j $(JOBS) -L 'unit|soak'

# Every file reader under libFuzzer with the sanitizers, FUZZ_SECONDS each, all at once.
$(FUZZ)/CMakeCache.txt: | setup
	CC=clang CXX=clang++ $(CMAKE) -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTO_FUZZ=ON -DORVANTO_DATA=OFF

fuzz: setup $(FUZZ)/CMakeCache.txt
	$(CMAKE) --build $(FUZZ) -j $(JOBS) --target $(FUZZERS)
	bash tests/fuzz/run.sh $(abspath $(FUZZ)) $(FUZZ_SECONDS) $(FUZZERS)

bench: build
	bash bench/run.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN)
