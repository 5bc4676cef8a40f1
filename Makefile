# Kelvanto Chat: every command a developer needs, on a fresh Debian machine.
#   make run    install what is missing, build, start the window
#   make test   install what is missing, build, run every test
#               (but those on GNOME Shell and KWin: make test-desktops)

BUILD      ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= 2
# Extra CMake settings; CI passes -DKELVANTO_WERROR=ON so a new warning fails it.
CMAKE_FLAGS ?=

# Debian packages, by what needs them.
# fonts-freefont-ttf: the control pictures that a peer's control characters show as.
# qt6-base-private-dev: the entry line's tests turn on accessibility events with it, and the window
#   has Qt's input context read its compose table before the first key.
# qt6-l10n-tools, qt6-tools-dev: lupdate and lrelease, and their CMake functions.
# qt6-translations-l10n: Qt's own texts in the user's language.
# fonts-wqy-microhei: the Japanese and Chinese texts.
DEPS_BUILD := cmake ninja-build g++ pkgconf qt6-base-dev qt6-base-private-dev libxcb1-dev fonts-liberation fonts-freefont-ttf \
              qt6-l10n-tools qt6-tools-dev qt6-translations-l10n fonts-wqy-microhei
DEPS_TEST  := netcat-openbsd socat iproute2 xvfb xauth openbox xdotool x11-utils x11-xserver-utils dbus-x11 \
              at-spi2-core python3-pyatspi orca imagemagick desktop-file-utils appstream \
              weston qt6-wayland man-db groff-base dunst
DEPS_SANITIZE := clang-14 libclang-rt-14-dev
DEPS_LINT := clang-format-14 clang-tidy-14
# The desktops most users have, for `make test-desktops` alone (about 1 GB):
# GNOME Shell with gjs (its notification service) and Xwayland, KWin with
# Plasma's notification applet; Plasma's shell on Wayland with Qt 5's
# Wayland backend and the desktop's shell package.
DEPS_DESKTOPS := gnome-shell gjs xwayland kwin-wayland plasma-workspace qtwayland5 plasma-desktop-data
# build-essential: dpkg-buildpackage will not start without it, though no
# Build-Depends names it (Debian takes it as given).
DEPS_PACKAGE := build-essential dpkg-dev debhelper lintian devscripts
DEPS_BENCH := xterm rxvt-unicode stterm libxcb-damage0-dev libxcb-xtest0-dev python3

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# Several installs may run at once (other builds, the system's own updates):
# apt-get waits for the package system's lock instead of failing at once.
APT_GET := $(SUDO) apt-get -o DPkg::Lock::Timeout=900

# apt-get update does not wait for the lock of the package lists, so it is
# tried again while another update holds that lock, for as long as the wait
# above. Any other failure ends it.
apt_update = for try in $$(seq 90); do \
	    out=$$(LC_ALL=C $(APT_GET) update -q 2>&1) && break; \
	    case $$out in *"Could not get lock"*) sleep 10 ;; *) echo "$$out" >&2; exit 1 ;; esac; \
	done

define install_missing
	@missing=$$(for p in $(1); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null \
	    | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	    echo "Installing:" $$missing; \
	    $(apt_update) && \
	    DEBIAN_FRONTEND=noninteractive $(APT_GET) install -y -q --no-install-recommends $$missing; \
	fi
endef

.PHONY: deps deps-build build run test test-desktops test-sanitize lint clean translations

deps-build:
	$(call install_missing,$(DEPS_BUILD))

deps:
	$(call install_missing,$(DEPS_BUILD) $(DEPS_TEST) $(DEPS_SANITIZE) $(DEPS_PACKAGE))

$(BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

build: deps-build $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/kelvanto-chat

test: deps build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -LE desktops

# The window on GNOME Shell and on KWin, each started headless in namespaces
# of its own; they skip where the machine refuses the namespaces.
test-desktops: deps build
	$(call install_missing,$(DEPS_DESKTOPS))
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -L desktops

# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps
	cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELVANTO_SANITIZE=ON \
	    -DCMAKE_CXX_COMPILER=clang++-14 $(CMAKE_FLAGS)
	cmake --build build-sanitize -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
	    ctest --test-dir build-sanitize --output-on-failure -j $(JOBS) -LE desktops

# The style (.clang-format) and the checks (.clang-tidy) over every C++ file of
# the tree; a finding fails it. The checks read the build's compile commands.
LINT_FORMATTED := $(shell git ls-files '*.cpp' '*.h' 2>/dev/null)
LINT_CHECKED   := $(shell git ls-files 'app/*.cpp' 'net/*.cpp' 'chat/*.cpp' 2>/dev/null)
lint: build
	$(call install_missing,$(DEPS_LINT))
	clang-format-14 --dry-run --Werror $(LINT_FORMATTED)
	printf '%s\n' $(LINT_CHECKED) | xargs -P $(JOBS) -n 4 clang-tidy-14 -p $(BUILD) --quiet

clean:
	rm -rf $(BUILD) build-sanitize

# Brings translations/*.ts up to date with the texts in the code: new texts
# come in to be translated, texts the code no longer has go. A language new
# to CMakeLists.txt gets its file here. Configured again afterwards, so that
# the build takes the files as they now are.
translations: deps-build
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)
	cmake --build $(BUILD) --target update_translations
	cmake -S . -B $(BUILD)

# ---- benchmarks (bench/) ----
# One table of figures against baselines measured in the same run; a release
# build of its own, so the figures are not those of a debugging build.
BENCH_BUILD ?= build-release

.PHONY: bench
bench:
	$(call install_missing,$(DEPS_BUILD) $(DEPS_TEST) $(DEPS_BENCH))
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target kelvanto-chat kelvanto-bench-bare kelvanto-bench-plain kelvanto-bench-barelog kelvanto-bench-frame kelvanto-bench-chat kelvanto-bench-probe
	python3 bench/run_bench.py --build $(BENCH_BUILD)

# ---- fuzzing ----
# Two libFuzzer targets, each for a bounded time, one after the other: the
# stream decoder with the chat log's store (chatlog), and the entry line's text
# model against a plain reference (entrytext). Each stops at its first crash,
# sanitizer report or broken property, and `make fuzz` with it; what they
# find stays in $(FUZZ_BUILD)/corpus/<target> for the next run
# (fuzz/run-fuzzer).
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 60

.PHONY: fuzz
fuzz:
	$(call install_missing,$(DEPS_BUILD) $(DEPS_SANITIZE))
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target kelvanto-fuzz-chatlog kelvanto-fuzz-entrytext
	@fuzz/run-fuzzer $(FUZZ_BUILD) chatlog $(FUZZ_SECONDS) -max_len=128 -dict=fuzz/chatlog.dict
	@fuzz/run-fuzzer $(FUZZ_BUILD) entrytext $(FUZZ_SECONDS) -max_len=1024

# ---- packaging ----
# The Debian package (debian/), built by dpkg-buildpackage from a copy of the
# tree, with the package's own hardened flags: $(BUILD)/kelvanto-chat_<version>_<arch>.deb,
# its -dbgsym package and the .changes beside it. Installs the Build-Depends it lacks.
.PHONY: package
package:
	$(call install_missing,$(DEPS_PACKAGE))
	@dpkg-checkbuilddeps 2>/dev/null || { $(apt_update) && \
	    DEBIAN_FRONTEND=noninteractive $(APT_GET) build-dep -y -q --no-install-recommends ./; }
	JOBS=$(JOBS) packaging/build-deb.sh $(BUILD)
