# SPDX-License-Identifier: GPL-3.0-or-later
# The two commands: `make run` and `make test`. Both install what is missing first.
BUILD ?= build
CMAKE_GEN := -G Ninja
FUZZ_SECONDS ?= 600
FUZZ_SHORT_SECONDS ?= 5
PREFIX ?= /usr/local

.PHONY: all deps release run test asan bench fuzz fuzz-build install uninstall desktop-databases package clean screenshots artwork

all: release

deps:
	@bash scripts/install-deps.sh

# Warnings are errors here too: a Release build prints none.
release: deps
	cmake -S . -B $(BUILD)/release $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DOT_TESTS=OFF -DOT_WERROR=ON
	cmake --build $(BUILD)/release

run: release
	@if [ -x $(BUILD)/release/bin/ot-editor ]; then \
	  $(BUILD)/release/bin/ot-editor; \
	else \
	  $(BUILD)/release/bin/ot-table --help; \
	fi

# Installs the release build under PREFIX (DESTDIR is honoured for staged installs), then
# updates the MIME and desktop databases there, without which the file manager would not
# offer the editor for tables. A staged install leaves that to whoever installs the stage.
install: release
	cmake --install $(BUILD)/release --prefix $(PREFIX)
	@$(MAKE) --no-print-directory desktop-databases

# Removes what the last install put under PREFIX: the files listed in the manifest that
# cmake --install writes (folders stay: others may use them); then updates the databases.
uninstall:
	@test -f $(BUILD)/release/install_manifest.txt || \
	  { echo "nothing to uninstall: $(BUILD)/release/install_manifest.txt is missing"; exit 1; }
	@grep -q '^$(DESTDIR)$(PREFIX)/' $(BUILD)/release/install_manifest.txt || \
	  { echo "the last install was not into $(DESTDIR)$(PREFIX); give its PREFIX"; exit 1; }
	@while IFS= read -r f; do rm -fv "$$f"; done < $(BUILD)/release/install_manifest.txt
	rm -f $(BUILD)/release/install_manifest.txt
	@$(MAKE) --no-print-directory desktop-databases

desktop-databases:
	@if [ -z "$(DESTDIR)" ] && [ -d $(PREFIX)/share/mime/packages ]; then \
	  echo "update-mime-database $(PREFIX)/share/mime"; update-mime-database $(PREFIX)/share/mime; fi
	@if [ -z "$(DESTDIR)" ] && [ -d $(PREFIX)/share/applications ]; then \
	  echo "update-desktop-database $(PREFIX)/share/applications"; \
	  update-desktop-database $(PREFIX)/share/applications; fi

# The Debian package of the release build, in $(BUILD)/release.
package: release
	cmake --build $(BUILD)/release --target package

asan: deps
	cmake -S . -B $(BUILD)/asan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DOT_SANITIZE=ON -DOT_WERROR=ON
	cmake --build $(BUILD)/asan

# The libFuzzer targets, built with clang (the core only).
fuzz-build: deps
	CXX=clang++ cmake -S . -B $(BUILD)/fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DOT_SANITIZE=ON -DOT_FUZZ=ON -DOT_WINDOW=OFF -DOT_TESTS=OFF -DOT_FUZZ_SECONDS=$(FUZZ_SHORT_SECONDS)
	cmake --build $(BUILD)/fuzz

# The release build's own test installs it, packages it and runs lintian on the package.
test: asan fuzz-build release
	QT_QPA_PLATFORM=offscreen ctest --test-dir $(BUILD)/asan --output-on-failure -j2
	ctest --test-dir $(BUILD)/fuzz --output-on-failure
	ctest --test-dir $(BUILD)/release --output-on-failure

# The fuzz run before a release: each fuzz target for FUZZ_SECONDS (default 600, so half an
# hour for the three) from its seeds and kept regressions, inputs no longer than the target
# takes (open: a selector byte and 4 KiB; gridtext: a selector byte and 64 KiB of grid text).
# New corpus entries stay in build/fuzz/corpus, so the next run goes on from them; a crash
# leaves its input in build/fuzz/ (keep it in fuzz/regressions/TARGET).
fuzz: fuzz-build
	@set -e; for t in open:4097 gridtext:65537 intconv:4096; do \
	  name=$${t%%:*}; \
	  $(BUILD)/fuzz/bin/ot-fuzz-seeds $$name $(BUILD)/fuzz/corpus/$$name; \
	  echo "== fuzz_$$name for $(FUZZ_SECONDS) s"; \
	  (cd $(BUILD)/fuzz && ./bin/fuzz_$$name -max_total_time=$(FUZZ_SECONDS) -timeout=20 \
	    -max_len=$${t#*:} -rss_limit_mb=2048 -print_final_stats=1 \
	    corpus/$$name ../../fuzz/regressions/$$name); \
	done

# Benchmarks on a Release build; figures also go to build/bench/results.json.
bench: deps
	cmake -S . -B $(BUILD)/bench-build $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DOT_TESTS=OFF -DOT_BENCH=ON
	cmake --build $(BUILD)/bench-build
	mkdir -p $(BUILD)/bench
	QT_QPA_PLATFORM=offscreen $(BUILD)/bench-build/bin/ot-bench --results $(BUILD)/bench/results.json \
	  --benchmark_min_time=0.05

# A picture of every page of the editor, drawn on a virtual X display.
screenshots: release
	rm -rf $(BUILD)/screenshots
	xvfb-run -a -s "-screen 0 1280x1024x24" $(BUILD)/release/bin/ot-editor --screenshots $(BUILD)/screenshots
	@ls $(BUILD)/screenshots

# Draws the pictures in resources/ anew (they are committed; run after changing the drawing).
artwork: release
	cmake --build $(BUILD)/release --target ot-artwork
	QT_QPA_PLATFORM=offscreen $(BUILD)/release/bin/ot-artwork resources

clean:
	rm -rf $(BUILD)
