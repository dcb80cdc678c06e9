# Entry points for a fresh Debian machine: `make run`, `make test`, `make tidy`, `make install` and `make uninstall`.
# What the program needs to build and run; the tests add their tools.
RUN_PACKAGES := build-essential cmake ninja-build pkg-config python3 \
                libpng-dev libjpeg-dev zlib1g-dev libxlsxwriter-dev qt6-base-dev libfontconfig-dev libasound2-dev \
                libx11-dev libxfixes-dev libxcb1-dev fonts-wqy-microhei
TEST_PACKAGES := libgtest-dev libgmock-dev \
                 xvfb xauth xdotool x11-apps x11-utils x11-xserver-utils libxdamage-dev libxtst-dev openbox trayer xclip python3-openpyxl \
                 libreoffice-calc fcitx5 fcitx5-frontend-qt6 fcitx5-chinese-addons desktop-file-utils clang-format clang-tidy \
                 dbus dbus-x11 locales
BUILD := build
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
PREFIX ?= $(HOME)/.local
# sudo only for a place the user cannot write (a system-wide prefix): the nearest existing folder decides.
sudo_for = $$(d="$(1)"; while [ ! -e "$$d" ]; do d=$$(dirname "$$d"); done; [ -w "$$d" ] || echo $(SUDO))

.PHONY: run test tidy setup setup-tests locale program build install uninstall

run: program
	./$(BUILD)/kelvorin

test: build locale
	cd $(BUILD) && ctest --output-on-failure -j$$(nproc)

# Numbers must read the same whatever the locale: the tests that show it want one with a decimal comma.
locale: setup-tests
	@locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8' || $(SUDO) localedef -i de_DE -f UTF-8 de_DE.UTF-8

# Too slow for every test run. clang knows no GBK execution charset, so it
# reads a copy of the build commands without that option.
tidy: build
	mkdir -p $(BUILD)/tidy
	sed 's/-fexec-charset=GBK//g' $(BUILD)/compile_commands.json > $(BUILD)/tidy/compile_commands.json
	run-clang-tidy -p $(BUILD)/tidy -quiet -j$$(nproc)

# install_packages(LIST): those of LIST not yet installed.
install_packages = missing=$$(for p in $(1); do dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "installing:" $$missing; \
	  $(SUDO) apt-get -o DPkg::Lock::Timeout=600 update -qq && \
	    DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get -o DPkg::Lock::Timeout=600 install -y -qq $$missing; \
	fi

setup:
	@$(call install_packages,$(RUN_PACKAGES))

setup-tests:
	@$(call install_packages,$(RUN_PACKAGES) $(TEST_PACKAGES))

configure = cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

# The program alone (and the icons an install takes): no test is built.
program: setup
	$(configure)
	cmake --build $(BUILD) -j$$(nproc) --target kelvorin kv_desktop_icons

build: setup-tests
	$(configure)
	cmake --build $(BUILD) -j$$(nproc)

install: program
	$(call sudo_for,$(PREFIX)) cmake --install $(BUILD) --prefix "$(PREFIX)"

uninstall:
	$(call sudo_for,$$(dirname "$$(head -n1 $(BUILD)/install_manifest.txt 2>/dev/null)")) cmake \
	  -DMANIFEST=$(BUILD)/install_manifest.txt -DRECORD=$(BUILD)/install_directories.txt -P cmake/uninstall.cmake
