# Kelvanto Chat: every command a developer needs, on a fresh Debian machine.
#   make run    install what is missing, build, start the window
#   make test   install what is missing, build, run every test

BUILD      ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= 2

# Debian packages, by what needs them.
DEPS_BUILD := cmake ninja-build g++ pkgconf qt6-base-dev libxcb1-dev fonts-liberation
DEPS_TEST  := netcat-openbsd socat xvfb xauth openbox xdotool x11-utils dbus-x11 \
              at-spi2-core python3-pyatspi imagemagick desktop-file-utils appstream
DEPS_SANITIZE := clang-14 libclang-rt-14-dev
DEPS_PACKAGE := dpkg-dev file
DEPS_BENCH := xterm

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

define install_missing
	@missing=$$(for p in $(1); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null \
	    | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	    echo "Installing:" $$missing; \
	    $(SUDO) apt-get update -q && \
	    DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -q --no-install-recommends $$missing; \
	fi
endef

.PHONY: deps deps-build build run test test-sanitize clean

deps-build:
	$(call install_missing,$(DEPS_BUILD))

deps:
	$(call install_missing,$(DEPS_BUILD) $(DEPS_TEST) $(DEPS_SANITIZE) $(DEPS_PACKAGE))

$(BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: deps-build $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/kelvanto-chat

test: deps build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps
	cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELVANTO_SANITIZE=ON \
	    -DCMAKE_CXX_COMPILER=clang++-14
	cmake --build build-sanitize -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
	    ctest --test-dir build-sanitize --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) build-sanitize

# ---- benchmarks (bench/) ----

# ---- fuzzing ----

# ---- packaging ----
# The Debian package of the `make build` tree, written beside it:
# $(BUILD)/kelvanto-chat_<version>_<arch>.deb. Its Depends are computed by dpkg-shlibdeps.
.PHONY: package
package: build
	$(call install_missing,$(DEPS_PACKAGE))
	cmake --build $(BUILD) --target package
