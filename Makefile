# Orvanto: the two commands a player or developer needs.
#   make run    install what is missing, build the game and its data, play
#   make check  the same set-up, then every test (unit, data, sanitizers, window)
#   make package  the Debian package, build/orvanto_VERSION_ARCH.deb
#   make web    the game for a web browser in build/web/ (serve it: python3 -m http.server -d build/web)
BUILD   ?= build
ASAN    ?= build-asan
FUZZ    ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZERS = fuzz_world_binary fuzz_world_text fuzz_world_load fuzz_settings fuzz_saves fuzz_high_scores fuzz_replay fuzz_picture
JOBS    ?= $(shell nproc)
TESTS   ?= ON
CMAKE   ?= cmake

.PHONY: all run check no-golden-update setup build tests data asan bench fuzz clean package web

all: build

setup:
	@bash scripts/setup.sh $(SETUP)

$(BUILD)/CMakeCache.txt: | setup
	$(CMAKE) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTO_TESTS=$(TESTS)

build: setup $(BUILD)/CMakeCache.txt
	$(CMAKE) --build $(BUILD) -j $(JOBS)

# The Debian package, from the same build folder.
package: build
	cd $(BUILD) && cpack -G DEB

# Playing needs neither the test packages nor the tests.
run: SETUP = play
run: TESTS = OFF
run: build
	cd $(BUILD)/game && ./orvanto

# The tests, in a build folder that a first `make run` made without them.
tests: build
	$(CMAKE) -S . -B $(BUILD) -DORVANTO_TESTS=ON
	$(CMAKE) --build $(BUILD) -j $(JOBS)

$(ASAN)/CMakeCache.txt: | setup
	$(CMAKE) -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DORVANTO_SANITIZE=ON -DORVANTO_WERROR=ON -DORVANTO_DATA=OFF

asan: setup $(ASAN)/CMakeCache.txt
	$(CMAKE) --build $(ASAN) -j $(JOBS)

# Every stage runs even when an earlier one fails; the check fails after them if any did.
# The sanitizer stage runs the headless suites and the bad-input table on the normal build's data.
# Golden files are never rewritten here: ORVANTO_UPDATE_GOLDEN is refused.
# The page (make web) is built after the tests, whose golden replays it packs; the browser tests
# (label web) run with the normal build's.
check: no-golden-update tests asan web
	@failed=""; \
	bash scripts/check-sdl-includes.sh || failed="$$failed sdl-includes"; \
	(cd $(BUILD) && ctest --output-on-failure -j $(JOBS)) || failed="$$failed normal"; \
	(cd $(ASAN) && ORVANTO_GAME_DIR=$(abspath $(BUILD))/game ctest --output-on-failure -j $(JOBS) -L 'unit|soak|robust') || \
	  failed="$$failed sanitizer"; \
	if [ -n "$$failed" ]; then echo "make check: failed stages:$$failed"; exit 1; fi; \
	echo "make check: every stage passed"

no-golden-update:
	@if [ -n "$(ORVANTO_UPDATE_GOLDEN)$${ORVANTO_UPDATE_GOLDEN:-}" ]; then \
	  echo "make check: ORVANTO_UPDATE_GOLDEN is set; a check never rewrites golden files." >&2; \
	  echo "Rewrite them on purpose with the tests themselves, then run make check without it." >&2; \
	  exit 2; fi

# Every file reader under libFuzzer with the sanitizers, FUZZ_SECONDS each, all at once.
$(FUZZ)/CMakeCache.txt: | setup
	CC=clang CXX=clang++ $(CMAKE) -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTO_FUZZ=ON -DORVANTO_DATA=OFF

fuzz: setup $(FUZZ)/CMakeCache.txt
	$(CMAKE) --build $(FUZZ) -j $(JOBS) --target $(FUZZERS)
	bash tests/fuzz/run.sh $(abspath $(FUZZ)) $(FUZZ_SECONDS) $(FUZZERS)

bench: build
	bash bench/run.sh $(BUILD)

# The web build: Emscripten and the libraries from Debian's source packages (built once into
# $(WEB)/deps), the game on the desktop build's data, the page in $(BUILD)/web/.
# WEB_LOOP=plain builds the measuring variant without Asyncify (platform/README.md).
WEB      ?= build-web
WEB_LOOP ?= asyncify
web: SETUP = web
web: TESTS = OFF
web: build
	@# The songs as Ogg Vorbis, where the data maker can make them (without them the music is silent).
	@if $(CMAKE) --build $(BUILD) --target help | grep -q orvanto_web_songs; then \
	  $(CMAKE) --build $(BUILD) --target orvanto_web_songs -j $(JOBS); fi
	NODE_PATH=/usr/share/nodejs JOBS=$(JOBS) bash scripts/web-deps.sh $(WEB)/deps
	NODE_PATH=/usr/share/nodejs emcmake $(CMAKE) -S . -B $(WEB)/game -DCMAKE_BUILD_TYPE=Release \
	  -DORVANTO_WEB_DEPS=$(abspath $(WEB))/deps/prefix -DORVANTO_WEB_GAME=$(abspath $(BUILD))/game \
	  -DORVANTO_WEB_SONGS=$(abspath $(BUILD))/web-songs -DORVANTO_WEB_OUT=$(abspath $(BUILD))/web \
	  -DORVANTO_WEB_LOOP=$(WEB_LOOP) >/dev/null
	NODE_PATH=/usr/share/nodejs $(CMAKE) --build $(WEB)/game -j $(JOBS)
	@echo "make web: the page is in $(BUILD)/web/; try python3 -m http.server -d $(BUILD)/web"

clean:
	rm -rf $(BUILD) $(ASAN) $(WEB)
